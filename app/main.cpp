#include "app/startup.h"

int main(int argc, char** argv) {
    return zendrilo::runProgram(argc, argv);
}
