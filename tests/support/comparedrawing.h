// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imagecompare.h"

#include <QtTest>

// QCOMPARE for antialiased drawings: equal within the few levels per channel
// that rasterizers of different machines differ by, and reported as where
// and by how much they differ instead of as two unreadable images.
#define COMPARE_DRAWING(actual, expected)                                                          \
    do {                                                                                           \
        const TestSupport::ImageDifference difference_ =                                           \
            TestSupport::compareImages((actual), (expected));                                      \
        QVERIFY2(difference_.withinTolerance(), qPrintable(difference_.describe()));               \
    } while (false)
