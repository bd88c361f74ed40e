// Pinwood: the desktop program.
#include "engine/app/App.h"

int main(int argc, char** argv) { return engine::App::Main(argc, argv, "Start"); }
