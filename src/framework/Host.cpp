/*
 * Holds the process-wide host pointer, falling back to a headless host built on first use while
 * none is installed. Message boxes, traces and file-error reports all go through that host. Also
 * defined here are integer settings layered on string settings, an in-memory store keyed by
 * section and entry, and host defaults for printing, mail and help that only report that these are
 * unavailable.
 */
#include "framework/Host.h"

#include "framework/HeadlessHost.h"
#include "framework/Resources.h"
#include "framework/WinApp.h"

#include <cstdarg>
#include <cstdlib>

namespace {
CHost* g_Host = nullptr;

CHost& DefaultHost()
{
    static CHeadlessHost host;
    return host;
}
}  // namespace

int DefaultMessageBoxAnswer(UINT type)
{
    // Each button style is answered with its first button: MB_YESNOCANCEL gives IDYES, and any
    // other style gives IDOK.
    switch (type & MB_TYPEMASK) {
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO: return IDYES;
    case MB_RETRYCANCEL: return IDRETRY;
    default: return IDOK;
    }
}

int CSettingsStore::GetInt(const CString& section, const CString& entry, int fallback)
{
    const CString text = GetString(section, entry, CString());
    if (text.empty()) return fallback;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // The whole text must parse as a decimal number: "12" gives 12, while "12x" falls back.
    return end && *end == '\0' ? static_cast<int>(value) : fallback;
}

bool CSettingsStore::WriteInt(const CString& section, const CString& entry, int value)
{
    return WriteString(section, entry, Format("%d", value));
}

void CMemorySettingsStore::SetLocation(const CString& organisation, const CString& application)
{
    m_Organisation = organisation;
    m_Application = application;
}

CString CMemorySettingsStore::GetString(const CString& section, const CString& entry, const CString& fallback)
{
    // Section "Window" with entry "Width" is stored under "Window/Width".
    auto it = m_Values.find(section + "/" + entry);
    return it == m_Values.end() ? fallback : it->second;
}

bool CMemorySettingsStore::WriteString(const CString& section, const CString& entry, const CString& value)
{
    m_Values[section + "/" + entry] = value;
    return true;
}

CHost& AfxGetHost()
{
    // With no host installed, or after AfxSetHost(nullptr), the default headless host answers.
    // Only the pointer is stored; the caller keeps ownership of the host.
    return g_Host ? *g_Host : DefaultHost();
}

void AfxSetHost(CHost* host)
{
    g_Host = host;
}

int AfxMessageBox(const CString& text, UINT type)
{
    const CWinApp* app = AfxGetApp();
    // The caption is the application's name, or empty when there is no application.
    return AfxGetHost().MessageBox(text, app ? app->m_strAppName : CString(), type);
}

int AfxMessageBox(UINT stringId, UINT type)
{
    return AfxMessageBox(AfxLoadString(stringId), type);
}

void AfxTrace(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const CString text = FormatV(format, args);
    va_end(args);
    AfxGetHost().Diagnostic(text);
}

CString FileErrorText(const char* className, const char* operation, const CString& file, const CString& reason)
{
    // "CDocument", "OnSaveDocument", "a.mvx" and "disk full" give "CDocument::OnSaveDocument:
    // a.mvx: disk full".
    return CString(className) + "::" + operation + ": " + file + ": " + reason;
}

void AfxReportFileError(const char* className, const char* operation, const CString& file, const CString& reason)
{
    AfxMessageBox(FileErrorText(className, operation, file, reason), MB_OK | MB_ICONEXCLAMATION);
}

// Printing, mail and help need a desktop; a host without one says so.
constexpr const char* kNoPrinter = "No printer is available without the program's windows.";

void CHost::Print(CView&, CPrintInfo&)
{
    MessageBox(kNoPrinter, "Print", MB_OK | MB_ICONEXCLAMATION);
}

void CHost::PrintSetup()
{
    MessageBox(kNoPrinter, "Print Setup", MB_OK | MB_ICONEXCLAMATION);
}

bool CHost::SendMail(const std::vector<CString>&, CString& failure)
{
    // The base host always fails and explains why through failure.
    failure = "No mail program is available without the program's windows.";
    return false;
}

void CHost::ShowHelp()
{
    MessageBox("The user guide is shown by the program's windows (docs/UserGuide.md).", "Help", MB_OK);
}
