#pragma once

#include <QByteArray>
#include <QList>

#include <vector>

// A program's command line and environment as bytes, made before the fork: QProcess's text
// arguments would turn a port path that is not valid UTF-8 into another path.
class Exact_Command {
public:
    // `settings` (NAME=VALUE) replace or add to this process's own environment, which is taken
    // byte for byte.
    Exact_Command(const QByteArray& program, const QList<QByteArray>& arguments, const QList<QByteArray>& settings);
    Exact_Command(const Exact_Command&) = delete;
    Exact_Command& operator=(const Exact_Command&) = delete;

    // In the child after the fork (as QProcess's child process modifier): becomes the program, or
    // ends the child with status 127 when it cannot. Allocates nothing.
    [[noreturn]] void Exec() const;

private:
    const QByteArray Program;
    const QList<QByteArray> Arguments;  // the program's name first
    const QList<QByteArray> Settings_And_Inherited;
    std::vector<char*> Argument_Pointers;
    std::vector<char*> Environment_Pointers;
};
