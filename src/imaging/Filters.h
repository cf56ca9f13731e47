#pragma once
// The edge kernels of the edge filter (CImage::Convolve): in each size 2 to 5 four directional
// difference kernels, applied in the order A, B, C, D. Weights row by row: entry (i, j), at
// j · size + i, weighs the source pixel (x+i, y+j).

#include "framework/Types.h"

enum EdgeDirection { kEdgeA = 0, kEdgeB = 1, kEdgeC = 2, kEdgeD = 3 };

constexpr int kSmallestEdgeKernel = 2;
constexpr int kLargestEdgeKernel = 5;

// size · size weights, or null for a size outside 2..5.
const int* EdgeKernel(int size, EdgeDirection direction);
