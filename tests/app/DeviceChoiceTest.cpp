#include "AcquisitionFixture.h"

#include "app/StartEnvironment.h"
#include "datapoint/Hint.h"
#include "framework/DocTemplate.h"
#include "resource/Resource.h"
#include "support/EmptyView.h"

#include <algorithm>

namespace {

using Devices = CMorvaxApp::Devices;

// Without devices installed by the test: what the device option alone gives.
class DeviceChoiceTest : public ::testing::Test, protected StartEnvironment {
protected:
    int CameraKindWith(Devices devices)
    {
        CMorvaxApp app;
        app.SetDevices(devices);
        EXPECT_TRUE(app.InitInstance());
        EXPECT_NE(CurrentScene().Board(), nullptr);
        return app.GetAcquisition()->m_CameraKind;
    }
};

TEST_F(DeviceChoiceTest, DeviceOptionChoosesTheCameraAndEverythingIsUninstalledAtTheEnd)
{
    EXPECT_EQ(CameraKindWith(Devices::Simulated), CAcquisition::kFliCamera);
    EXPECT_EQ(CameraKindWith(Devices::SimulatedServer), CAcquisition::kAutomationCamera);
    EXPECT_EQ(CurrentCameraLibrary(), nullptr);
    EXPECT_EQ(CreateCameraServer(), nullptr);
    EXPECT_EQ(CurrentScene().Board(), nullptr);

    CMorvaxApp app;
    char program[] = "morvax", option[] = "--devices=sim-server";
    char* argv[] = {program, option};
    app.SetArguments(2, argv);
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.GetDevices(), Devices::SimulatedServer);
    EXPECT_EQ(app.GetAcquisition()->m_CameraKind, CAcquisition::kAutomationCamera);
}

// A data point view in preview mode, as the run shows its preview with.
class PreviewSpyView : public EmptyView, public CPreviewView {
public:
    bool IsPreviewMode() const override { return true; }
    void OnUpdate(CView*, LPARAM, CObject* hint) override
    {
        if (auto* h = dynamic_cast<CHint*>(hint)) codes.push_back(h->m_Code);
    }
    std::vector<int> codes;
};

class PreviewTest : public AcquisitionFixture {};

TEST_F(PreviewTest, PreviewCommandMovesThePreviewViewToTheLastDataPoint)
{
    Start(Devices::None);
    m_pApp->TogglePlay();
    RecordUntil(1);
    m_pApp->TogglePlay();
    CDocTemplate& dataPoints = *m_pApp->GetDataPointTemplate();
    auto* old = new CDataPointDoc;
    dataPoints.AddDocument(old);
    auto* view = new PreviewSpyView;
    old->AddView(view);

    m_Run->OnCmdMsg(ID_PREVIEW);  // off: nothing moves
    EXPECT_EQ(view->GetDocument(), old);
    m_Run->OnCmdMsg(ID_PREVIEW);  // on: shown for the last data point
    CDataPointDoc& last = DataPoint(1);
    EXPECT_EQ(view->GetDocument(), &last);
    EXPECT_EQ(view->codes, std::vector<int>{CHint::kNewPreview});
    const std::vector<CDocument*> listed = dataPoints.GetDocuments();
    EXPECT_EQ(std::count(listed.begin(), listed.end(), static_cast<CDocument*>(old)), 0);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), &last), 1);

    // The data point opened by itself closed with its last window.
    last.RemoveView(view);
    delete view;
}

}  // namespace
