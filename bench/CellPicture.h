#pragma once
// A generated 16-bit camera picture that looks like a nerve cell under the microscope: uneven
// noisy background, a bright cell body, branching neurites ending in growth cones, and debris.

#include "imaging/Image.h"

#include <algorithm>
#include <cmath>
#include <random>

inline CImage CellPicture(UINT width = 1590, UINT height = 1060, unsigned seed = 42)
{
    std::mt19937 rng(seed);
    std::vector<double> level(static_cast<size_t>(width) * height);
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width; ++x)
            level[x + static_cast<size_t>(y) * width] = 9000 + 3000.0 * x / width + 2000.0 * y / height;

    // Adds a soft disc of the given brightness.
    auto disc = [&](double cx, double cy, double radius, double brightness) {
        const int x0 = std::max(0, int(cx - radius - 2)), x1 = std::min(int(width) - 1, int(cx + radius + 2));
        const int y0 = std::max(0, int(cy - radius - 2)), y1 = std::min(int(height) - 1, int(cy + radius + 2));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const double d = std::hypot(x - cx, y - cy);
                if (d < radius + 1) level[x + static_cast<size_t>(y) * width] += brightness * std::min(1.0, radius + 1 - d);
            }
    };

    const double bodyX = width * 0.45, bodyY = height * 0.5;
    disc(bodyX, bodyY, 60, 14000);
    disc(bodyX + 10, bodyY - 5, 25, 6000);  // nucleus
    std::uniform_real_distribution<double> unit(0, 1);
    // Neurites: wandering paths out of the body, some branching, each ending in a growth cone.
    struct Tip {
        double x, y, angle, width;
        int steps;
    };
    std::vector<Tip> tips;
    for (int n = 0; n < 7; ++n) {
        const double a = 2 * M_PI * n / 7 + unit(rng) * 0.4;
        tips.push_back({bodyX + 55 * std::cos(a), bodyY + 55 * std::sin(a), a, 5.0, 350 + int(unit(rng) * 300)});
    }
    while (!tips.empty()) {
        Tip t = tips.back();
        tips.pop_back();
        for (int s = 0; s < t.steps; ++s) {
            t.angle += (unit(rng) - 0.5) * 0.25;
            t.x += 1.5 * std::cos(t.angle);
            t.y += 1.5 * std::sin(t.angle);
            if (t.x < 5 || t.y < 5 || t.x > width - 6 || t.y > height - 6) break;
            disc(t.x, t.y, t.width / 2, 1800);
            t.width = std::max(2.0, t.width - 0.004);
            if (s > 60 && unit(rng) < 0.004 && t.width > 2.5)
                tips.push_back({t.x, t.y, t.angle + (unit(rng) < 0.5 ? 0.8 : -0.8), t.width * 0.7, t.steps - s});
        }
        disc(t.x, t.y, 9, 5000);  // growth cone
    }
    // Debris.
    for (int n = 0; n < 400; ++n) disc(unit(rng) * width, unit(rng) * height, 1 + unit(rng) * 3, 3000 + unit(rng) * 6000);

    CImage image(width, height, false, 16);
    std::normal_distribution<double> noise(0, 350);
    for (size_t i = 0; i < level.size(); ++i)
        image.Buffer16()[i] = static_cast<WORD>(std::clamp(level[i] + noise(rng), 0.0, 65535.0));
    return image;
}
