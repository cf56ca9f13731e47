#pragma once
// The display cache of a data point view: the colour picture composed from the data point's
// pictures, with the layer flags and the bright shift it was composed with, so that a repaint
// composes again only when one of them changed. The composition itself is here too.

#include "framework/DC.h"
#include "framework/Object.h"

#include <memory>

class CImage;

// Which layers a composition shows and in which colours (COLORREF), as a data point view chooses
// them (ChooseDisplayLayers).
struct DisplayLayers {
    bool cell = false;
    bool laser = false;
    bool compare = false;
    bool detection = false;
    COLORREF cellColor = 0;
    COLORREF laserColor = 0;
    COLORREF compareColor = 0;
    COLORREF detectionColor = 0;
    bool invert = false;   // the cone pictures mark the outside (set with the compare layer)
    BYTE brightShift = 0;  // 0..15: cell and compare values are shifted left before display

    // Nothing to show: the view fills its picture white instead.
    bool IsEmpty() const { return !cell && !laser && !compare && !detection; }
};

// The layers and colours for the layers that are active (switched on and with a picture; the
// compare layer counts when it is switched on): white for a single layer, else the colour row of
// several layers, or the compare row with the compare layer, which also drops the laser layer.
DisplayLayers ChooseDisplayLayers(bool cell, bool laser, bool compare, bool detection, BYTE brightShift);

// The pictures a composition reads; null where a layer has none. Pictures smaller than the cell
// picture (another binning) are enlarged by pixel repetition with the factor cell height / height.
struct DisplayPictures {
    const CImage* cell = nullptr;
    const CImage* laser = nullptr;
    const CImage* cone = nullptr;
    const CImage* compareCell = nullptr;  // the reference data point's cell picture
    const CImage* compareCone = nullptr;  // and its cone picture
};

// Composes the pictures into target (resized to the cell picture): per pixel and channel the sum of
// colour component × value / 256 of every layer, limited to 255. Needs a cell picture.
void ComposePicture(const DisplayLayers& layers, const DisplayPictures& pictures, CBitmap& target);

class CUnifiedBitmap : public CObject {
    DECLARE_DYNAMIC(CUnifiedBitmap)
public:
    CUnifiedBitmap() = default;

    // The composed picture is out of date: none yet, discarded, or built with other layers or shift.
    bool NeedsRebuild(const DisplayLayers& layers) const;
    // Notes the layers and shift of the picture being built.
    void Remember(const DisplayLayers& layers);
    // The picture no longer shows the view's data point (another one moved in): nothing is shown
    // until the next composition, which reuses the bitmap's memory.
    void Discard() { m_Discarded = true; }
    // The composed picture to show; null when there is none.
    const CBitmap* GetPicture() const { return m_Discarded ? nullptr : m_pBitmap.get(); }

    BYTE m_Cell = 0;
    BYTE m_Laser = 0;
    BYTE m_Compare = 0;
    BYTE m_Detection = 0;
    std::unique_ptr<CBitmap> m_pBitmap;  // null until built
    BYTE m_BrightShift = 0;
    bool m_Discarded = false;
};
