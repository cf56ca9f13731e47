/*
 * Appends the fixed tree folder, with trailing slash, to the home directory.
 */
#include "run/Directories.h"

#include "platform/FileSystem.h"

CString DefaultRootDirectory()
{
    return HomeDirectory() + "Morvax/";
}
