// The parameter file as the program reads it at start-up. A refused file is reported exactly once
// and changes no setting; an accepted one was read to its end (with one more byte it is refused)
// and saves, reloads and saves again to the same bytes.

#include "FuzzSupport.h"

#include "app/Morvax.h"
#include "framework/ScriptedHost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::FixedTime time;
    const std::string input = fuzz::Directory() + "Params.dat", before = fuzz::Directory() + "before.dat",
                      first = fuzz::Directory() + "first.dat", second = fuzz::Directory() + "second.dat";
    fuzz::WriteFile(input, data, size);
    CScriptedHost host;
    {
        CMorvaxApp app;
        FUZZ_CHECK(app.SaveParameters(before));
        if (!app.LoadParameters(input)) {
            FUZZ_CHECK(host.Messages().size() == 1);
            FUZZ_CHECK(app.SaveParameters(first));
            FUZZ_CHECK(fuzz::ReadFile(first) == fuzz::ReadFile(before));
            return 0;
        }
        // Only a camera window that no camera delivers is told of (and replaced) when a file is accepted.
        FUZZ_CHECK(host.Messages().size() <= 1);
        FUZZ_CHECK(app.SaveParameters(first));
    }
    const size_t messagesOfTheInput = host.Messages().size();
    {
        const std::string longer = fuzz::Directory() + "longer.dat";
        fuzz::WriteFileWithOneMoreByte(longer, data, size);
        CMorvaxApp refusing;
        CString failure;
        FUZZ_CHECK(!refusing.LoadParameters(longer, &failure));
    }
    CMorvaxApp again;
    FUZZ_CHECK(again.LoadParameters(first));
    FUZZ_CHECK(again.SaveParameters(second));
    FUZZ_CHECK(fuzz::ReadFile(first) == fuzz::ReadFile(second));
    FUZZ_CHECK(host.Messages().size() == messagesOfTheInput);
    return 0;
}
