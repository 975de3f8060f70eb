// The configurator program.
#include "shell/configurator_run.h"

int main(int argc, char** argv)
{
    return Run_Configurator(argc, argv);
}
