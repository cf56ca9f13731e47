#include "platform/SimulatedScene.h"

#include <algorithm>
#include <cmath>

void SimulatedScene::Render(const SceneExposure& e, uint16_t* out) const {
    // Placeholder sample: a flat background proportional to the exposure.
    const int32_t bin = std::max(1, e.binning);
    const int32_t w = e.width / bin, h = e.height / bin;
    const double level = std::min(65535.0, 1000.0 + e.exposureMs * 10.0);
    std::fill(out, out + static_cast<size_t>(std::max(0, w)) * std::max(0, h), static_cast<uint16_t>(level));
}

namespace {
SimulatedScene* g_Scene = nullptr;
}

SimulatedScene& CurrentScene() {
    static SimulatedScene defaultScene;
    return g_Scene ? *g_Scene : defaultScene;
}

void SetCurrentScene(SimulatedScene* scene) { g_Scene = scene; }
