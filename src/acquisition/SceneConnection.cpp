#include "acquisition/SceneConnection.h"

#include "beam/Calibration.h"
#include "datapoint/AcquisitionParams.h"
#include "framework/Host.h"
#include "platform/SimulatedBoard.h"
#include "platform/SimulatedScene.h"

#include <cmath>

namespace {
// How far pair 1 may stray from following pair 2 with the beam still on the sample: beyond the
// focus wobble (at most 0.15 V) and the anti-hysteresis wiggles, far below the off voltages.
constexpr double kPair1ToleranceVolts = 0.5;
}  // namespace

bool BeamOnSensor(const double volts[4], const CAcquisitionParams& params, double& x, double& y)
{
    const double x1 = volts[0], x2 = volts[1], y1 = volts[2], y2 = volts[3];
    double followX1 = 0, followY1 = 0;
    Pair1Voltages(x2, y2, followX1, followY1);
    if (std::fabs(x1 - followX1) > kPair1ToleranceVolts || std::fabs(y1 - followY1) > kPair1ToleranceVolts)
        return false;
    double nmX = 0, nmY = 0;
    if (!VoltagesToPosition(x2, y2, nmX, nmY)) return false;
    if (params.m_NmPerPixel.cx <= 0 || params.m_NmPerPixel.cy <= 0) return false;
    // Picture nanometres are cell pixels x nm/pixel x cell binning: unbinned sensor pixels x nm/pixel.
    x = nmX / params.m_NmPerPixel.cx;
    y = nmY / params.m_NmPerPixel.cy;
    return true;
}

void ConnectSimulatedScene(SimulatedScene& scene, const SimulatedBoard& board, const CAcquisitionParams& params)
{
    scene.AttachBoard(&board);
    scene.SetPixelSize(params.m_NmPerPixel.cx, params.m_NmPerPixel.cy);
    scene.SetPictureOrigin(params.m_XOrigin, params.m_YOrigin);
    const CAcquisitionParams* acquisition = &params;
    scene.SetBeamMapper([acquisition](const double volts[4], double& x, double& y) {
        return BeamOnSensor(volts, *acquisition, x, y);
    });
}

void ConnectSimulatedScene(const CAcquisitionParams& params)
{
    if (const auto* board = dynamic_cast<const SimulatedBoard*>(&CurrentBoard()))
        ConnectSimulatedScene(CurrentScene(), *board, params);
}

void DisconnectSimulatedScene()
{
    CurrentScene().SetBeamMapper(nullptr);
    CurrentScene().AttachBoard(nullptr);
}

void ChooseSimulatedSample(const std::vector<std::string>& arguments, const std::string& operation)
{
    const std::string option = "--sample=";
    for (const std::string& argument : arguments) {
        if (argument.rfind(option, 0) != 0) continue;
        LivingSample sample = LivingSample::StillCell();
        std::string error;
        if (SampleFromOption(argument.substr(option.size()), sample, error))
            CurrentScene().SetSample(std::move(sample));
        else
            AfxMessageBox(operation + ": " + error);
    }
}
