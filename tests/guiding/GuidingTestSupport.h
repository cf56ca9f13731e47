#pragma once
// Data points, laser foci and detection pictures for the guiding step and feedback step tests.

#include "beam/BeamStop.h"
#include "datapoint/AcquisitionParams.h"
#include "datapoint/DataPointDoc.h"
#include "imaging/Image.h"

#include <memory>

namespace guiding_test {

// Acquisition parameters of a width × height cell picture (binning 1) with nm nanometres per pixel.
inline CAcquisitionParams Params(LONG width, LONG height, LONG nm)
{
    CAcquisitionParams params;
    params.m_Width = width;
    params.m_Height = height;
    params.m_CellBinning = 1;
    params.m_NmPerPixel = CSize(nm, nm);
    params.m_SeparateLaserImage = 0;
    return params;
}

// A focus at position (nm) moving in direction, on a straight guide line; units are picture pixels
// of nm nanometres.
inline std::unique_ptr<CBeamStop> Focus(CPoint position, CPoint direction, LONG nm)
{
    auto focus = std::make_unique<CBeamStop>();
    focus->m_Position = position;
    focus->m_Direction = direction;
    focus->m_InitialDirection = direction;
    focus->m_UnitSize = CPoint(nm, nm);
    focus->m_UnitFactor = 1;
    focus->m_Dwell = 100;
    return focus;
}

// A white 8-bit detection picture (background) whose pixels are black where black(x, y) holds.
template <typename Black>
std::unique_ptr<CImage> Detection(UINT width, UINT height, Black black)
{
    auto image = std::make_unique<CImage>(width, height, true, 8);
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width; ++x) image->Set8(WORD(x), WORD(y), black(int(x), int(y)) ? 0 : 255);
    image->SetStorageDepth(1);
    return image;
}

}  // namespace guiding_test
