#pragma once
// The application: document templates, the main window, File New and File Open, the list of
// recently used files kept in the per-user settings, the command line, and the idle handler the
// host calls while no input waits. Exactly one exists at a time (AfxGetApp).

#include "framework/CmdTarget.h"

#include <cstdint>
#include <memory>
#include <vector>

class CDocTemplate;
class CDocument;
class CWnd;

// The shell command of the command line: a file to open, or nothing (File New).
class CCommandLineInfo {
public:
    enum { FileNew, FileOpen, FileNothing } m_nShellCommand = FileNew;
    CString m_strFileName;

    virtual ~CCommandLineInfo() = default;
    // One argument: flag is true for options ("-x", "--name=value", given without the dashes).
    virtual void ParseParam(const char* param, bool flag, bool last);
};

class CWinApp : public CCmdTarget {
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(const char* appName = nullptr);
    // Destroys the main window (and so every frame and view), then the templates with their
    // remaining documents.
    ~CWinApp() override;

    virtual bool InitInstance();
    virtual int ExitInstance();
    // More idle work wanted: the host calls again at once while true, otherwise after a pause.
    virtual bool OnIdle(LONG count);
    // When the idle handler next has timed work (a due cycle, an auto save), in milliseconds since
    // 1970 on the process clock; kNoIdleWork for none. The host calls OnIdle by then, and after
    // input, and otherwise lets the processor rest.
    static constexpr uint64_t kNoIdleWork = UINT64_MAX;
    virtual uint64_t GetNextIdleTime();
    // The host's event loop until the main window closes; the exit code.
    virtual int Run();

    // Templates, in the order added (owned).
    void AddDocTemplate(CDocTemplate* tmpl);
    std::vector<CDocTemplate*> GetDocTemplates() const;
    virtual CDocument* OpenDocumentFile(const char* path);
    bool SaveAllModified();
    void CloseAllDocuments(bool endSession);
    // Every document's SaveUnasked (a termination signal).
    void SaveAllUnasked();
    // Where the file prompts start: the folder of the file last opened or saved (kept in the
    // per-user settings), else GetDefaultFileFolder. With a trailing slash; empty for none.
    CString GetFileFolder();
    void RememberFileFolder(const CString& filePath);
    virtual CString GetDefaultFileFolder() { return CString(); }

    // The per-user settings: kept under organisation key (the registry key) and the
    // application's name.
    void SetRegistryKey(const CString& key);
    CString GetProfileString(const CString& section, const CString& entry, const CString& fallback = CString());
    bool WriteProfileString(const CString& section, const CString& entry, const CString& value);
    int GetProfileInt(const CString& section, const CString& entry, int fallback);
    bool WriteProfileInt(const CString& section, const CString& entry, int value);

    // Recent files: loaded from the settings, newest first, at most maxMRU.
    void LoadStdProfileSettings(UINT maxMRU = 4);
    void AddToRecentFileList(const CString& path);
    const std::vector<CString>& GetRecentFileList() const { return m_RecentFiles; }

    // Arguments after the program name.
    void SetArguments(int argc, char** argv);
    void ParseCommandLine(CCommandLineInfo& info);
    // Opens the file or runs File New (through the command ID_FILE_NEW); false on failure.
    bool ProcessShellCommand(CCommandLineInfo& info);

    void BeginWaitCursor();
    void EndWaitCursor();

    CWnd* m_pMainWnd = nullptr;
    CString m_strAppName;
    CString m_strRegistryKey;
    std::vector<CString> m_Arguments;
    int m_nCmdShow = 1;

protected:
    virtual void OnFileNew();
    virtual void OnFileOpen();
    virtual void OnAppExit();
    void OnOpenRecentFile(size_t index);

private:
    void WriteRecentFileList();

    std::vector<std::unique_ptr<CDocTemplate>> m_Templates;
    std::vector<CString> m_RecentFiles;
    UINT m_nMaxMRU = 0;
};

// The application object; nullptr before it is constructed and after it is destroyed.
CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
// The template the application registered with resourceId; null when there is none.
CDocTemplate* AfxFindDocTemplate(UINT resourceId);
