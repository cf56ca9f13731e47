#include "acquisition/Acquisition.h"

#include "app/Directories.h"
#include "framework/Archive.h"

IMPLEMENT_DYNAMIC(CAcquisition, CObject)

CAcquisition::CAcquisition(CMorvaxApp* app, CMicroscope* light)
    : m_TestRunFolder(DefaultRootDirectory() + DefaultDataDirectory() + "fakerun/"),
      m_pApp(app),
      m_pLight(light),
      m_TestPictureName(DefaultRootDirectory() + DefaultDataDirectory() + "test1.bmp"),
      m_CameraIniPath(DefaultRootDirectory() + "ap9e_pci.ini"),
      m_LastCycle(CTime::GetCurrentTime()),
      m_NextCycle(m_LastCycle)
{
}

CAcquisition::~CAcquisition() = default;

void CAcquisition::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) ar << m_TestPictureName;
    else ar >> m_TestPictureName;
    ar.SerializeYesNo(m_ForceTestPicture);
    m_Params.Serialize(ar);
}

void CAcquisition::Init(bool hardware)
{
    m_Hardware = hardware;
}
