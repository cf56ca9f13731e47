/*
 * Turns camera statuses into words and holds the process camera library pointer, which is not
 * owned.
 */
#include "platform/CameraLibrary.h"

const char* CameraStatusText(int32_t status)
{
    switch (status) {
    case CameraStatus::kOk: return "no error";
    case CameraStatus::kNoDevice: return "no such camera";
    case CameraStatus::kBadArgument: return "argument out of range";
    case CameraStatus::kIoError: return "camera input/output error";
    case CameraStatus::kTimeout: return "frame timed out";
    default: return "unknown error";
    }
}

namespace {
// Starts null, so CurrentCameraLibrary reports no library until one is installed.
CameraLibrary* g_CameraLibrary = nullptr;
}

CameraLibrary* CurrentCameraLibrary()
{
    return g_CameraLibrary;
}

void SetCurrentCameraLibrary(CameraLibrary* library)
{
    g_CameraLibrary = library;
}
