/*
 * The default root is "$HOME/Morvax/", or "./Morvax/" when HOME is unset or empty.
 */
#include "app/Directories.h"

#include <cstdlib>

CString DefaultRootDirectory()
{
    const char* home = std::getenv("HOME");
    CString root = home && *home ? home : ".";
    if (root.back() != '/') root += '/';
    return root + "Morvax/";
}
