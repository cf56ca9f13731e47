#include "beam/NIDAQErrorHandler.h"

#include "beam/BeamUserOutput.h"
#include "platform/BoardLibrary.h"

int16_t NIDAQErrorHandler(int16_t status, const char* description, int16_t ignoreWarnings)
{
    if (status == BoardStatus::kOk || (status > 0 && ignoreWarnings != 0)) return status;
    // The board's own words, when it has any, say what the status alone cannot.
    const std::string reason = CurrentBoard().LastFailureReason();
    BeamMessageBox(Format("%s\nBoard %s %d: %s%s%s", description, status < 0 ? "error" : "warning", status,
                          BoardStatusText(status), reason.empty() ? "" : ": ", reason.c_str()));
    return status;
}
