/*
 * Keeps the process-wide camera server factory in one function-local static that
 * CreateCameraServer, SetCameraServerFactory and CurrentCameraServerFactory share, and builds
 * CameraServerError messages from the failing call and status.
 */
#include "platform/CameraServer.h"

CameraServerError::CameraServerError(const std::string& call, int32_t status)
    : std::runtime_error("camera server " + call + " failed with status " + std::to_string(status)),
      m_Call(call),
      m_Status(status)
{
}

namespace {
CameraServerFactory& Factory()
{
    // Constructed on first use, so the factory can be set or read from any point in the program's
    // start-up.
    static CameraServerFactory factory;
    return factory;
}
}  // namespace

std::shared_ptr<CameraServer> CreateCameraServer()
{
    // An empty factory yields nullptr instead of throwing std::bad_function_call.
    return Factory() ? Factory()() : nullptr;
}

void SetCameraServerFactory(CameraServerFactory factory)
{
    Factory() = std::move(factory);
}

CameraServerFactory CurrentCameraServerFactory()
{
    return Factory();
}
