/*
 * Reads the picture files named on the command line and picks the reader from the lower-cased
 * extension. Each failure, whether an unknown extension, an unsupported BMP depth or a reader
 * error, leaves its reason in one string and ends in a single CliFailure at the bottom.
 */
#include "cli/PictureFiles.h"

#include "cli/CliCommand.h"

#include <algorithm>
#include <cctype>

std::string LowerExtension(const std::string& path)
{
    // Searching for both '.' and '/' keeps a dot in a folder name from counting. "run.v2/cell"
    // finds '/' last and gives "", while "Cell.TGA" gives ".tga".
    const size_t dot = path.find_last_of("./");
    if (dot == std::string::npos || path[dot] != '.') return "";
    std::string extension = path.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

CImage ReadPicture(const std::string& path)
{
    CString why;
    const std::string extension = LowerExtension(path);
    if (extension == ".tga") {
        CImage image;
        if (image.ReadTGA(path, &why)) return image;
    } else if (extension == ".bmp") {
        UINT width = 0, height = 0;
        WORD bits = 0;
        if (CImage::ReadBMPHeader(path, width, height, bits, &why)) {
            if (bits != 1 && bits != 8) {
                why = Format("%u bits per pixel (1 or 8 can be read)", unsigned(bits));
            } else {
                // A 1-bit BMP is read into a 1-bit picture and an 8-bit one into an 8-bit picture.
                // The header is read first so the picture can be made at the matching depth.
                CImage image(0, 0, true, bits == 1 ? 1 : 8);
                if (image.ReadBMP(path, 0, bits == 1, &why)) return image;
            }
        }
    } else {
        why = "not a .tga or .bmp picture";
    }
    // Every path that did not return lands here, with why holding the reason.
    throw CliFailure("cannot read " + path + ": " + why);
}
