/*
 * Checks the calibration functions on fixed positions: PositionToVoltages gives pair 2 voltages
 * for a position in nanometres, Pair1Voltages derives pair 1 from pair 2, VoltsToCode gives
 * converter codes, and VoltagesToPosition inverts PositionToVoltages over the field. Expected
 * voltages are fixed numbers compared to 1e-3 V.
 */
#include "beam/Calibration.h"

#include <gtest/gtest.h>

namespace {

struct CalibrationCase {
    LONG x, y;
    double x2, y2, x1, y1;  // volts, to 1e-3
    int dac0, dac1, dac2, dac3;
};

TEST(Calibration, PositionsGiveTheCalibratedVoltagesAndCodes)
{
    const CalibrationCase cases[] = {
        // picture corner
        {0, 0, 6.930, 3.554, -1.930, 2.153, -395, 1419, 440, 727},
        // the nominal centre is not 1.1 V / -1.9 V: the position polynomial comes first
        {450000, 300000, 1.199, -1.793, -0.354, -0.792, -72, 245, -162, -367},
        {300000, 200000, 3.218, -0.048, -0.976, 0.072, -199, 659, 14, -9},
        {600000, 100000, -0.745, 1.595, 0.353, 0.869, 72, -152, 178, 326},
    };
    for (const CalibrationCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "position " << c.x << ", " << c.y);
        double x2 = 0, y2 = 0, x1 = 0, y1 = 0;
        PositionToVoltages(c.x, c.y, x2, y2);
        Pair1Voltages(x2, y2, x1, y1);
        EXPECT_NEAR(x2, c.x2, 1e-3);
        EXPECT_NEAR(y2, c.y2, 1e-3);
        EXPECT_NEAR(x1, c.x1, 1e-3);
        EXPECT_NEAR(y1, c.y1, 1e-3);
        // Codes are checked as dac0 from x1, dac1 from x2, dac2 from y1, dac3 from y2.
        EXPECT_EQ(VoltsToCode(x1), c.dac0);
        EXPECT_EQ(VoltsToCode(x2), c.dac1);
        EXPECT_EQ(VoltsToCode(y1), c.dac2);
        EXPECT_EQ(VoltsToCode(y2), c.dac3);
    }
}

TEST(Calibration, AnAxisBeyondEightVoltsIsDrivenToZeroNotClamped)
{
    // An axis whose voltage would pass 8 V is set to 0 V while the other axis keeps its value.
    double x2 = 0, y2 = 0;
    PositionToVoltages(-300000, 0, x2, y2);  // x2 would be 10.6 V
    EXPECT_EQ(x2, 0.0);
    EXPECT_NEAR(y2, 4.500, 1e-3);

    PositionToVoltages(450000, -400000, x2, y2);  // y2 would be beyond 8 V
    EXPECT_NEAR(x2, 1.527, 1e-3);
    EXPECT_EQ(y2, 0.0);

    PositionToVoltages(5000000, 0, x2, y2);
    EXPECT_EQ(x2, 0.0);
    EXPECT_EQ(y2, 0.0);
    // Pair 1 at 0 V / 0 V is its constant term.
    double x1 = 0, y1 = 0;
    Pair1Voltages(x2, y2, x1, y1);
    EXPECT_DOUBLE_EQ(x1, 0.08551);
    EXPECT_DOUBLE_EQ(y1, 0.10753);
}

TEST(Calibration, OverlapDirectionIsTheFieldInNanometresTruncated)
{
    EXPECT_EQ(OverlapDirection(0, 0), CPoint(-3175, -15373));
    EXPECT_EQ(OverlapDirection(450000, 300000), CPoint(3283, -14694));
    EXPECT_EQ(OverlapDirection(-300000, 0), CPoint(-10055, -9812));
}

TEST(Calibration, CodesTruncateTowardZero)
{
    // One code step is 0.0048828125 V, so 10 V is 2048 codes; fractions go toward zero, -204.8
    // becoming -204.
    EXPECT_EQ(VoltsToCode(0.0048828125 * 0.99), 0);   // just below one code step
    EXPECT_EQ(VoltsToCode(-0.0048828125 * 0.99), 0);
    EXPECT_EQ(VoltsToCode(-1.0), -204);               // -204.8
    EXPECT_EQ(VoltsToCode(10.0), 2048);               // not limited here
}

TEST(Calibration, StatusTextsHaveOneDecimal)
{
    // -0.04778 shows as -0.0, keeping its sign.
    EXPECT_EQ(Pair2StatusText(6.92997, -0.04778), "x2=6.9 y2=-0.0");
    EXPECT_EQ(VoltagesStatusText(-1.93, 2.16, 6.93, 3.56), "x1=-1.9 y1=2.2 x2=6.9 y2=3.6");
}

}  // namespace

TEST(Calibration, VoltagesToPositionInvertsPositionToVoltagesOverTheField)
{
    // A 50000 nm grid; points where either axis was set to 0 V are skipped, and the rest must come
    // back within 0.01 nm.
    for (LONG x = -100000; x <= 1000000; x += 50000)
        for (LONG y = -100000; y <= 700000; y += 50000) {
            double x2 = 0, y2 = 0;
            PositionToVoltages(x, y, x2, y2);
            if (x2 == 0.0 || y2 == 0.0) continue;  // outside the calibrated field
            double bx = 0, by = 0;
            ASSERT_TRUE(VoltagesToPosition(x2, y2, bx, by)) << x << ", " << y;
            EXPECT_NEAR(bx, x, 0.01) << x << ", " << y;
            EXPECT_NEAR(by, y, 0.01) << x << ", " << y;
        }
}

TEST(Calibration, VoltagesBeyondTheFieldHaveNoPosition)
{
    double x = 0, y = 0;
    // Beyond 8 V on either axis there is no position; exactly 8 V and -8 V still give one.
    EXPECT_FALSE(VoltagesToPosition(8.5, 0, x, y));
    EXPECT_FALSE(VoltagesToPosition(0, -9, x, y));
    EXPECT_TRUE(VoltagesToPosition(8.0, -8.0, x, y));
}
