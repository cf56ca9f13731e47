#include "beam/NIDAQErrorHandler.h"

#include "beam/BeamUserOutput.h"
#include "platform/BoardLibrary.h"

int16_t NIDAQErrorHandler(int16_t status, const char* description, int16_t ignoreWarnings)
{
    if (status == BoardStatus::kOk || (status > 0 && ignoreWarnings != 0)) return status;
    BeamMessageBox(Format("%s\nBoard %s %d: %s", description, status < 0 ? "error" : "warning", status,
                          BoardStatusText(status)));
    return status;
}
