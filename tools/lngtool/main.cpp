/*
 * Passes the arguments after the program name to RunLngTool, whose result becomes the exit status.
 */
#include "LngTool.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    return RunLngTool(std::vector<std::string>(argv + 1, argv + argc));
}
