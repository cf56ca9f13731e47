// The run's text window and its exports: the comments and messages of the data points, and the
// laser path table that other programs read (its layout is fixed to the byte).

#include "app/Morvax.h"
#include "datapoint/DataPointDoc.h"
#include "framework/DocTemplate.h"
#include "framework/Frame.h"
#include "framework/Host.h"
#include "framework/View.h"
#include "platform/FileSystem.h"
#include "run/RunDoc.h"

#include <algorithm>

namespace {
const char kLineEnd[] = "\r\n";
}

CEditView* CRunDoc::GetTextView()
{
    auto findTextView = [this]() -> CEditView* {
        for (CView* view : GetViews())
            if (auto* text = DynamicDowncast<CEditView>(view)) return text;
        return nullptr;
    };
    if (CEditView* view = findTextView()) return view;

    const CMorvaxApp* app = GetMorvaxApp();
    CDocTemplate* tmpl = app ? app->GetRunTextTemplate() : nullptr;
    CFrameWnd* frame = tmpl ? tmpl->CreateNewFrame(this, nullptr) : nullptr;
    if (!frame) return nullptr;
    tmpl->InitialUpdateFrame(frame, this, true);
    CEditView* view = findTextView();
    if (view) view->SetReadOnly(true);
    return view;
}

CString CRunDoc::BuildCommentText(bool comments, bool messages) const
{
    CString text;
    for (int n = 1; n <= m_DataPointCount; ++n) {
        const CDataPointDoc* dp = m_DataPoints.Lookup(n);
        if (!dp) continue;
        const bool withMessages = messages && !dp->m_Messages.empty();
        const bool withComment = comments && !dp->m_Comment.empty();
        if (!withMessages && !withComment) continue;
        text += dp->GetTitleText() + kLineEnd;
        if (withMessages) text += dp->m_Messages + kLineEnd;
        if (withComment) text += dp->m_Comment + kLineEnd;
        text += kLineEnd;
    }
    return text;
}

CString CRunDoc::BuildPathTable() const
{
    int foci = 0;
    for (int n = 1; n <= m_DataPointCount; ++n)
        if (const CDataPointDoc* dp = m_DataPoints.Lookup(n); dp && dp->m_pLaserPath)
            foci = std::max<int>(foci, dp->m_pLaserPath->GetLastNumber());

    CString table = "PictureNr Time BeamOn";
    for (unsigned k = 1; k <= static_cast<unsigned>(foci); ++k)
        table += Format(" X%u Y%u l%u C%u A%u ASX%u ASY%u", k, k, k, k, k, k, k);
    table += kLineEnd;

    for (int n = 1; n <= m_DataPointCount; ++n) {
        const CDataPointDoc* dp = m_DataPoints.Lookup(n);
        if (!dp) continue;
        const CBeamPath* path = dp->m_pLaserPath.get();
        table += Format("%i %i %i ", dp->m_Number, static_cast<int>(dp->m_Elapsed.GetTotalSeconds()),
                        path && path->m_BeamOn ? 1 : 0);
        for (int k = 1; k <= foci; ++k) {
            const CBeamStop* stop = path ? path->FindByNumber(static_cast<int16_t>(k)) : nullptr;
            if (!stop) {
                table += " 0.0 0.0 0.0 0.0 0.0 0.0 0.0";
                continue;
            }
            // Positions in nm become micrometres, areas in nm^2 square micrometres.
            table += Format(" %3.3f %3.3f %3.3f %3.3f %3.3f %3.3f %3.3f", stop->m_Position.x * 0.001,
                            stop->m_Position.y * 0.001, stop->m_AuxInt * 0.001, stop->m_AuxB * 0.000001,
                            stop->m_AuxA * 0.000001, stop->m_Aux.x * 0.001, stop->m_Aux.y * 0.001);
        }
        table += kLineEnd;
    }
    return table;
}

void CRunDoc::ShowText(const std::function<CString()>& buildText)
{
    // With neither shown the comments are; the text is built after that decision.
    if (!m_CommentsVisible && !m_MessagesVisible) m_CommentsVisible = true;
    const CString text = buildText();
    if (CEditView* view = GetTextView()) {
        view->SetSel(0, -1);
        view->ReplaceSel(text);
    }
}

void CRunDoc::ShowCommentText()
{
    ShowText([this] { return BuildCommentText(m_CommentsVisible, m_MessagesVisible); });
}

void CRunDoc::ShowComments()
{
    m_CommentsVisible = false;
    OnViewComment();
}

void CRunDoc::ShowMessages()
{
    m_MessagesVisible = false;
    OnViewMessage();
}

void CRunDoc::OnViewComment()
{
    m_CommentsVisible = !m_CommentsVisible;
    ShowCommentText();
}

void CRunDoc::OnUpdateViewComment(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(true);
    pCmdUI->SetCheck(m_CommentsVisible ? 1 : 0);
}

void CRunDoc::OnViewMessage()
{
    m_MessagesVisible = !m_MessagesVisible;
    ShowCommentText();
}

void CRunDoc::OnUpdateViewMessage(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(true);
    pCmdUI->SetCheck(m_MessagesVisible ? 1 : 0);
}

void CRunDoc::OnViewLaserPath()
{
    ShowText([this] { return BuildPathTable(); });
}

void CRunDoc::OnUpdateAlwaysEnabled(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(true);
}

CString CRunDoc::WriteTextFile(const char* operation, const char* name, const CString& text)
{
    const CString directory = GetRunDirectory(true);
    if (directory.empty()) return CString();
    // The text has its CR LF line ends already: it is written byte for byte.
    const CString path = directory + name;
    CString reason;
    const bool written = WriteFileAtomically(path, text.data(), text.size(), &reason);
    if (!written) AfxReportFileError("CRunDoc", operation, path, reason);
    UpdateTitle();
    return written ? path : CString();
}

CString CRunDoc::ExportPath()
{
    return WriteTextFile("ExportPath", "Path.txt", BuildPathTable());
}

CString CRunDoc::ExportComment()
{
    return WriteTextFile("ExportComment", "Comment.txt", BuildCommentText(true, true));
}
