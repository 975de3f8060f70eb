#include "batch/exact_command.h"

#include <unistd.h>

extern char** environ;

namespace {

QByteArray Name_Of_Setting(const QByteArray& setting)
{
    return setting.left(setting.indexOf('='));
}

QList<QByteArray> Environment_With(const QList<QByteArray>& settings)
{
    QList<QByteArray> names;
    for (const QByteArray& setting : settings)
        names << Name_Of_Setting(setting);
    QList<QByteArray> environment = settings;
    for (char** entry = environ; entry && *entry; ++entry)
        if (!names.contains(Name_Of_Setting(*entry)))
            environment << QByteArray(*entry);
    return environment;
}

std::vector<char*> Pointers_To(const QList<QByteArray>& strings)
{
    std::vector<char*> pointers;
    for (const QByteArray& text : strings)
        pointers.push_back(const_cast<char*>(text.constData()));
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

Exact_Command::Exact_Command(const QByteArray& program, const QList<QByteArray>& arguments,
                             const QList<QByteArray>& settings)
    : Program(program)
    , Arguments(QList<QByteArray>{program} + arguments)
    , Settings_And_Inherited(Environment_With(settings))
    , Argument_Pointers(Pointers_To(Arguments))
    , Environment_Pointers(Pointers_To(Settings_And_Inherited))
{
}

void Exact_Command::Exec() const
{
    ::execve(Program.constData(), Argument_Pointers.data(), Environment_Pointers.data());
    ::_exit(127);
}
