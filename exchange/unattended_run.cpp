#include "exchange/unattended_run.h"

std::vector<Environment_Entry> Unattended_Environment(std::string_view resultPath)
{
    // The minimal platform draws nothing: painting a window that nobody sees would cost each
    // updater about as much processor time as its link.
    return {{"QT_QPA_PLATFORM", "minimal"},
            {Exit_When_Done_Variable, "1"},
            {Progress_Variable, "/dev/stdout"},
            {Result_Variable, std::string(resultPath)}};
}
