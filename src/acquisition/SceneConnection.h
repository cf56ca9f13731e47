#pragma once
// Couples the simulated scene to the simulated board and the laser calibration, so that the
// simulated cameras show the laser spots where the board's outputs point. Called once at start-up
// when simulated devices are chosen.

#include <string>
#include <vector>

class CAcquisitionParams;
class SimulatedBoard;
class SimulatedScene;

// The scene shows the board's light and beam; the beam's voltages become sensor pixels through the
// inverse of the calibration and the nanometres per pixel of params, read at every picture (params
// must outlive the connection). The scene's optics take the pixel size of params as they are now.
void ConnectSimulatedScene(SimulatedScene& scene, const SimulatedBoard& board, const CAcquisitionParams& params);
// The start-up's form: the process scene and the process board, when the board is the simulated one.
void ConnectSimulatedScene(const CAcquisitionParams& params);
// Leaves the process scene without board and calibration (before params go away).
void DisconnectSimulatedScene();

// Puts the sample of a "--sample=neuron[:SEED]" or "--sample=FILE" argument under the process
// scene's microscope (the still cell stays without one). A bad value is reported with a message
// naming the operation, and the still cell stays.
void ChooseSimulatedSample(const std::vector<std::string>& arguments, const std::string& operation);

// The beam's place on the sensor for the four outputs (volts), in unbinned sensor pixels relative to
// the window origin: false when pair 1 does not follow pair 2 (the beam is steered off the sample,
// as by the off voltages) or pair 2 lies outside the calibrated field.
bool BeamOnSensor(const double volts[4], const CAcquisitionParams& params, double& x, double& y);
