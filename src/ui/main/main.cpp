/*
 * Hands the command line to QuorvaneMain and returns its exit code.
 */
#include "ui/main/QuorvaneMain.h"

int main(int argc, char** argv)
{
    return QuorvaneMain(argc, argv);
}
