/*
 * Hands the program name to RunProgram and returns its status.
 */
#include "app/Startup.h"

int main(int, char** argv) {
    return arsenal::app::RunProgram(argv[0]);
}
