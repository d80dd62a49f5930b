#include "app/program_sequence.h"
#include "platform/host/launcher.h"

int main(int argc, char** argv) { return platform::host::Launch(argc, argv, &app::ProgramMain); }
