// convert IN OUT [--contrast N]: converts between the picture files of a run (16-bit TGA, 1- and
// 8-bit BMP). OUT's extension picks the file: .tga as 16-bit TGA, .bmp as 8-bit BMP (the high byte,
// or the contrast stretch of a "Contrast" value N) or, for a one-bit picture, one-bit BMP.

#include "cli/CliCommand.h"
#include "cli/PictureFiles.h"

#include "framework/String.h"
#include "imaging/Image.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

LONG ContrastValue(const std::string& text)
{
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno == ERANGE || value < LONG_MIN || value > LONG_MAX)
        throw CliUsageError("--contrast needs a whole number, not \"" + text + "\"");
    return static_cast<LONG>(value);
}

int RunConvert(const CliArgs& arguments)
{
    CliArgs args = arguments;
    std::string contrastText;
    const bool stretch = TakeOption(args, "--contrast", contrastText);
    if (args.size() != 2) throw CliUsageError("expected IN and OUT");
    const std::string& in = args[0];
    const std::string& out = args[1];
    const std::string extension = LowerExtension(out);
    if (extension != ".tga" && extension != ".bmp") throw CliUsageError("OUT must end in .tga or .bmp");
    const LONG contrast = stretch ? ContrastValue(contrastText) : 0;
    if (stretch && extension != ".bmp") throw CliUsageError("--contrast applies to a .bmp output only");

    CImage image = ReadPicture(in);
    bool written = false;
    CString why;
    if (extension == ".tga") {
        image.ConvertTo16();
        written = image.WriteTGA(out, &why);
    } else {
        if (stretch) {
            if (image.Depth() == 1) throw CliUsageError("--contrast does not apply to a one-bit picture");
            image.ConvertTo16();
            WORD low = 0, high = 0;
            if (!image.ContrastTo8(contrast, low, high))
                std::fprintf(stderr, "morvax-cli convert: contrast %ld finds no range; the high byte is written\n",
                             static_cast<long>(contrast));
        }
        written = image.WriteBMP(out, CRect(), &why);
    }
    if (!written) throw CliFailure("cannot write " + out + ": " + why);
    return 0;
}

}  // namespace

MORVAX_CLI_COMMAND(convert, "convert", "IN OUT [--contrast N]",
                   "convert a picture file: .tga (16-bit) or .bmp (1- or 8-bit) to OUT's type; --contrast N "
                   "stretches to 8 bits with the cut of a \"Contrast\" value",
                   &RunConvert)
