// save_loop WORKSPACE: saves the two versions of every configurator file in turn, for ever, with
// the configurator's own writers, until it is killed. Prints one line once it has begun.
#include "save_versions.h"
#include "shell/message_box.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: save_loop WORKSPACE\n");
        return 2;
    }
    const QString workspace = QString::fromLocal8Bit(argv[1]);
    Set_Message_Handler([](MessageKind, const QString& text) {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        std::exit(1);
        return MessageAnswer::Ok;
    });
    std::puts("saving");
    std::fflush(stdout);
    for (int version = 0;; version = 1 - version) {
        if (!Save_Version(workspace, version))
            return 1;
    }
}
