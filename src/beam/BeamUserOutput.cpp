#include "beam/BeamUserOutput.h"

#include <cstdio>

namespace {
BeamUserOutput g_Output;
}

void BeamMessageBox(const CString& text)
{
    if (g_Output.messageBox) g_Output.messageBox(text);
    else std::fprintf(stderr, "%s\n", text.c_str());
}

void BeamStatusText(const CString& text)
{
    if (g_Output.statusText) g_Output.statusText(text);
}

BeamUserOutput SetBeamUserOutput(BeamUserOutput output)
{
    std::swap(output, g_Output);
    return output;
}
