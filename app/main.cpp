#include "app/program_sequence.h"
#include "platform/host/run/launch.h"

int main(int argc, char** argv) { return platform::host::run::Launch(argc, argv, &app::ProgramMain); }
