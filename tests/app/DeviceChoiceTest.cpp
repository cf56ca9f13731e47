/*
 * Tests how start-up options choose the hardware. DeviceChoiceTest starts a short-lived app for
 * each device setting, reads the camera kind, and expects camera library, camera server and scene
 * board to be gone afterwards. BoardOption checks the parsing of board texts against a table.
 * BoardChoiceTest starts the app with a board argument and inspects the calls recorded on m_Board.
 * PreviewTest records one data point and checks that the preview command moves a spy view onto it.
 */
#include "AcquisitionFixture.h"

#include "app/StartEnvironment.h"
#include "beam/Microscope.h"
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
    // The app is local, so every call runs a full start and teardown. The checks after both calls
    // rely on that teardown.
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
    // Both apps are destroyed by now, so nothing installed by them may remain.
    EXPECT_EQ(CurrentCameraLibrary(), nullptr);
    EXPECT_EQ(CreateCameraServer(), nullptr);
    EXPECT_EQ(CurrentScene().Board(), nullptr);

    CMorvaxApp app;
    // Arrays rather than literals, because argv needs modifiable char pointers; the same option
    // maps to SimulatedServer.
    char program[] = "morvax", option[] = "--devices=sim-server";
    char* argv[] = {program, option};
    app.SetArguments(2, argv);
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.GetDevices(), Devices::SimulatedServer);
    EXPECT_EQ(app.GetAcquisition()->m_CameraKind, CAcquisition::kAutomationCamera);
}

TEST(BoardOption, NamesTheBoardOrSaysWhatItTakes)
{
    using Kind = CDeviceSet::Board::Kind;
    struct Case {
        const char* text;
        bool parsed;
        Kind kind;
        const char* device;
    };
    // comedi texts parse only in builds with comedi. An empty device after the colon, a longer
    // word and empty text all fail.
    const Case cases[] = {
        {"sim", true, Kind::Simulated, ""},
        {"none", true, Kind::None, ""},
        {"comedi", CDeviceSet::HasComedi(), Kind::Comedi, ""},
        {"comedi:/dev/comedi2", CDeviceSet::HasComedi(), Kind::Comedi, "/dev/comedi2"},
        {"comedi:", false, Kind::Simulated, ""},
        {"comedix", false, Kind::Simulated, ""},
        {"", false, Kind::Simulated, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CDeviceSet::Board board;
        std::string failure;
        ASSERT_EQ(CDeviceSet::ParseBoard(c.text, board, failure), c.parsed);
        // The failure text is filled exactly when parsing fails.
        EXPECT_EQ(failure.empty(), c.parsed);
        // After a failure the board's contents are not compared.
        if (!c.parsed) continue;
        EXPECT_EQ(board.kind, c.kind);
        EXPECT_EQ(board.device, c.device);
    }
}

// The board option, apart from the cameras: which board the beam and the light call.
class BoardChoiceTest : public ::testing::Test, protected StartEnvironment {
protected:
    // The option is copied into a std::string because argv needs a non-const char pointer. The app
    // is kept in m_pApp so it outlives the call.
    void StartWith(const char* boardOption)
    {
        m_pApp = std::make_unique<CMorvaxApp>();
        char program[] = "morvax";
        std::string option = boardOption;
        char* argv[] = {program, option.data()};
        m_pApp->SetArguments(2, argv);
        ASSERT_TRUE(m_pApp->InitInstance());
    }
    std::unique_ptr<CMorvaxApp> m_pApp;
};

TEST_F(BoardChoiceTest, NoBoardMeansNoBoardCallsWhileTheCamerasStay)
{
    StartWith("--board=none");
    // With board none, hardware stays in use and the camera is still FLI, yet neither start-up nor
    // toggling the light calls the board.
    EXPECT_TRUE(m_pApp->IsHardwareUsed());
    EXPECT_TRUE(m_Board.Calls().empty());
    EXPECT_EQ(m_pApp->GetAcquisition()->m_CameraKind, CAcquisition::kFliCamera);
    m_pApp->GetMicroscope()->ToggleLight();
    EXPECT_TRUE(m_Board.Calls().empty());
}

TEST_F(BoardChoiceTest, RealBoardThatCannotBeOpenedIsReportedOnceAndNotCalled)
{
    if (!CDeviceSet::HasComedi()) GTEST_SKIP() << "this build has no real boards";
    StartWith("--board=comedi:/nonexistent/comedi9");
    ASSERT_EQ(m_Host.Messages().size(), 1u);
    const CString& message = m_Host.Messages()[0].text;
    // rfind at position 0 checks only the prefix; the system's text after it is not compared.
    EXPECT_EQ(message.rfind("CMorvaxApp::InitInstance: The board is not used: comedi_open /nonexistent/comedi9: ", 0),
              0u)
        << message;
    EXPECT_TRUE(m_Board.Calls().empty());
    // The board in use is still the test's m_Board, so the board that failed to open is not
    // installed.
    EXPECT_EQ(&CurrentBoard(), &m_Board);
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
    // Exactly one update arrives, and it carries the new-preview code.
    EXPECT_EQ(view->codes, std::vector<int>{CHint::kNewPreview});
    const std::vector<CDocument*> listed = dataPoints.GetDocuments();
    // The old data point is gone from the template's list and the last one appears in it exactly
    // once.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), static_cast<CDocument*>(old)), 0);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), &last), 1);

    // The data point opened by itself closed with its last window.
    last.RemoveView(view);
    delete view;
}

}  // namespace
