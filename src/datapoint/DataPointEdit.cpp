// The document side of the data point view: composing the display, finding the reference picture,
// and the laser path edits and picture commands that the view's tools call.

#include "beam/BeamGuiding.h"
#include "datapoint/DataPointDoc.h"
#include "datapoint/DataPointRun.h"
#include "datapoint/Hint.h"
#include "datapoint/SystemServices.h"
#include "datapoint/UnifiedBitmap.h"
#include "framework/Host.h"

#include <algorithm>

void CDataPointDoc::ComposeDisplay(std::unique_ptr<CUnifiedBitmap>& display, const DisplayLayers& layers, bool rebuild)
{
    // A display cache is made only once a cell picture can be had, so an unstored data point gets
    // no cache.
    if (!display) {
        if (!GetCellImage()) return;
        display = std::make_unique<CUnifiedBitmap>();
    }
    if (!rebuild && !display->NeedsRebuild(layers)) return;

    CImage* cell = GetCellImage();
    if (!cell) return;
    // OptimizeContrast works on m_pCell in place; cell is fetched again afterwards so
    // pictures.cell is whatever m_pCell holds then.
    OptimizeContrast();
    cell = GetCellImage();
    DisplayPictures pictures;
    pictures.cell = cell;
    // The laser and cone pictures are fetched, and so possibly read from disk, only when their
    // layer is shown.
    pictures.laser = layers.laser ? GetLaserImage() : nullptr;
    pictures.cone = layers.detection ? GetConeImage() : nullptr;
    if (layers.compare) {
        if (CDataPointDoc* reference = FindReferenceDataPoint()) {
            pictures.compareCell = reference->GetCellImage();
            pictures.compareCone = reference->GetConeImage();
        }
    }
    // The layers are remembered before composing so the next NeedsRebuild compares against this
    // composition.
    display->Remember(layers);
    // The bitmap of the last composition is overwritten: browsing a run allocates no new one.
    if (!display->m_pBitmap) display->m_pBitmap = std::make_unique<CBitmap>();
    ComposePicture(layers, pictures, *display->m_pBitmap);
}

CDataPointDoc* CDataPointDoc::FindReferenceDataPoint()
{
    const CSystemServices* services = GetSystemServices();
    if (!m_pRunDoc || !services) return nullptr;
    // Mode 1 counts back by the offset from this number; any other mode uses the fixed reference
    // number.
    LONG number = services->m_ReferenceNumber;
    if (services->m_ReferenceMode == 1) {
        // An offset reaching before the first data point has no reference.
        if (services->m_ReferenceOffset > m_Number) return nullptr;
        number = m_Number - services->m_ReferenceOffset;
    }
    // The number is clamped to the run's count, then the loop walks down to the nearest data point
    // with a cell picture. For example, number 7 without a picture falls to 6. Each candidate's
    // GetCellImage may read its file.
    number = std::min<LONG>(number, m_pRunDoc->GetDataPointCount());
    for (; number >= 1; --number) {
        CDataPointDoc* dp = nullptr;
        if (m_pRunDoc->GetDataPoint(static_cast<int>(number), dp) && dp->GetCellImage()) return dp;
    }
    return nullptr;
}

CBeamStop* CDataPointDoc::HitTest(LONG x, LONG y, int& handle)
{
    if (!m_pLaserPath) return nullptr;
    CPoint handlePos;
    uint64_t distance = 0;
    int id = -1;
    // The nearest handle is searched in nanometres and converted back to pixels. The limit of
    // 100000 squared pixels is a radius of about 316 pixels.
    CDataPointObject* nearest = m_pLaserPath->FindNearest(PixelToNm(CPoint(x, y)), handlePos, distance, id);
    if (!nearest) return nullptr;
    const CPoint pixel = NmToPixel(handlePos);
    if (CDataPointObject::SquaredDistance(int64_t(pixel.x) - x, int64_t(pixel.y) - y) >= uint64_t(kHitDistanceSquared))
        return nullptr;
    handle = id;
    // The hit handle's id is returned through handle only on a hit.
    return static_cast<CBeamStop*>(nearest);  // a laser path holds foci only
}

void CDataPointDoc::PassLaserPathToBeamControl()
{
    CSystemServices* services = GetSystemServices();
    CBeamGuiding* beam = services ? services->GetBeamGuiding() : nullptr;
    // Only the active data point's path reaches the beam control, and a null path is passed on as
    // it is.
    if (m_Active && beam) beam->SetBeamPath(m_pLaserPath.get(), false);
}

void CDataPointDoc::AddLaserFocus(LONG x, LONG y, LONG dx, LONG dy)
{
    CSystemServices* services = GetSystemServices();
    if (!m_pRunDoc || !services) return;
    // Per the header, x, y, dx and dy are nanometres; the focus takes the laser size and template
    // from the system services.
    auto* focus = new CBeamStop(CPoint(x, y), CPoint(dx, dy), CPoint(services->m_LaserSize.cx, services->m_LaserSize.cy),
                                services->GetBeamStopTemplate());
    // The path is made on the first focus.
    if (!m_pLaserPath) m_pLaserPath = std::make_unique<CBeamPath>();
    m_pLaserPath->AddStop(focus);
    NoteRecordChanged();
    PassLaserPathToBeamControl();
    UpdateAllViews(nullptr, 0, focus);
}

void CDataPointDoc::DeleteLaserFocus(CBeamStop* focus)
{
    // The focus is deleted only after the path has given it up, and only when it was in the path.
    if (!m_pLaserPath || !m_pRunDoc || !m_pLaserPath->Remove(focus)) return;
    delete focus;
    NoteRecordChanged();
    PassLaserPathToBeamControl();
    UpdateAllViews(nullptr);
}

void CDataPointDoc::AddSplinePoint(LONG x, LONG y)
{
    int handle = -1;
    CBeamStop* focus = HitTest(x, y, handle);
    if (!focus) return;
    const CPoint nm = PixelToNm(CPoint(x, y));
    // The point is given in nanometres together with the raw cell binning from the parameters, not
    // the usable binning.
    focus->AddPoint(nm.x, nm.y, m_Params.m_NmPerPixel.cx, m_Params.m_NmPerPixel.cy, m_Params.m_CellBinning);
    NoteRecordChanged();
    PassLaserPathToBeamControl();
    UpdateAllViews(nullptr);
}

void CDataPointDoc::DeleteSplinePoint(LONG x, LONG y)
{
    int handle = -1;
    CBeamStop* focus = HitTest(x, y, handle);
    if (!focus) return;
    focus->DeletePoint(handle);
    NoteRecordChanged();
    PassLaserPathToBeamControl();
    UpdateAllViews(nullptr, 0, focus);
}

void CDataPointDoc::DragHandle(CPoint from, CPoint to, CBeamStop*& focus, int& handle)
{
    // The focus found at the start of a drag is kept by the caller, so later moves in the drag
    // skip the hit test.
    if (!focus) focus = HitTest(from.x, from.y, handle);
    const CImage* cell = GetCellImage();
    if (!focus || !cell) return;
    const CPoint topLeft = PixelToNm(CPoint(0, 0));
    // The bounds are the whole cell picture in nanometres, and the delta is measured in nanometres
    // too.
    const CPoint bottomRight = PixelToNm(CPoint(static_cast<LONG>(cell->Width()), static_cast<LONG>(cell->Height())));
    const CPoint delta = PixelToNm(to) - PixelToNm(from);
    focus->MoveHandle(delta, CRect(topLeft, bottomRight), handle);
    NoteRecordChanged();
    PassLaserPathToBeamControl();
    UpdateAllViews(nullptr, 0, focus);
    // The focus's rectangle is recalculated after the views have been updated.
    focus->RecalcRect();
}

void CDataPointDoc::RunDetection()
{
    CSystemServices* services = GetSystemServices();
    CDataPointDetector* detector = services ? services->GetDetector() : nullptr;
    if (!detector) return;
    CWaitCursor wait;
    // The detection puts its picture in m_pCone; on failure nothing is marked or redrawn.
    if (!detector->DetectDataPoint(*this)) return;
    // The detection picture is stretched like the cell picture it was found in.
    if (m_Params.m_CellOptimizeContrast && m_pCone &&
        m_pCone->ContrastTo8(m_Params.m_CellContrast, m_CellContrastLow, m_CellContrastHigh))
        m_pCone->ConvertTo16();
    // Marks only this data point; unlike the path edits, the run is not marked.
    SetModifiedFlag();
    CHint hint(CHint::kPicturesChanged, 0, 0, 0, 0);
    UpdateAllViews(nullptr, 0, &hint);
}

void CDataPointDoc::OptimizeContrast()
{
    if (!m_pCell) return;
    const CRect& region = m_ContrastRegion;
    // A non-null contrast region is stretched in place even when the parameters' contrast
    // optimisation is off; without a region the whole picture is stretched only when the
    // optimisation is on.
    if (!region.IsRectNull())
        m_pCell->ContrastInPlace(m_Params.m_CellContrast, m_CellContrastLow, m_CellContrastHigh, region.left,
                                 region.top, region.right, region.bottom);
    else if (m_Params.m_CellOptimizeContrast)
        m_pCell->ContrastTo8(m_Params.m_CellContrast, m_CellContrastLow, m_CellContrastHigh);
}
