/*
 * Pins down the binary record of beam guiding parameters that SerializeParameters writes to and
 * reads from a CArchive. One test builds the default record by hand with RecordBytes and compares
 * it byte for byte. Another checks the order the wiggle frequencies are stored in, the fixpoint
 * tail and reading back. The last shows that a truncated record throws. Every record is 231 bytes.
 */
#include "beam/BeamGuiding.h"

#include "support/RecordBytes.h"
#include "framework/Archive.h"

#include <gtest/gtest.h>

namespace {

// Copies the float's 4 bytes into an integer with memcpy and appends it through Long, so a float
// field shows up as its raw bit pattern in Long's byte order.
RecordBytes& Float(RecordBytes& bytes, float v)
{
    uint32_t u;
    std::memcpy(&u, &v, 4);
    return bytes.Long(u);
}

TEST(BeamGuidingParameters, DefaultRecordMatchesTheLayoutByteForByte)
{
    RecordBytes expected;
    expected.Byte('N')                                                 // sinus sweep
        .Byte(0x00).Byte(0x00).Byte(0x00).Byte(0x00).Byte(0x00).Byte(0x6A).Byte(0xF8).Byte(0x40)  // 100000 Hz
        .Byte(0x00).Byte(0x00).Byte(0x00).Byte(0x00).Byte(0x00).Byte(0x00).Byte(0x14).Byte(0xC0)  // -5 V
        .Double(-5.0)                                                  // off voltage DAC2
        .Double(100).Double(100)                                       // wobble X, Y
        .Double(1)                                                     // hop time
        .Double(3000)                                                  // overlap
        .Double(100000)                                                // scan speed
        .Byte('N')                                                     // continuous wiggle
        .Double(300).Double(300).Double(60).Double(60)                 // frequencies DAC0, DAC2, DAC1, DAC3
        .Double(3).Double(1).Double(3).Double(1)                       // amplitudes DAC0..DAC3
        .Byte('N')                                                     // decaying wiggle
        .Double(300).Double(300).Double(60).Double(60)
        .Double(3).Double(1).Double(3).Double(1)
        .Double(100)                                                   // decay time
        .Long(0).Long(0).Long(100);                                    // fixpoint flags, resting time
    for (int i = 0; i < 4; ++i) expected.Byte(0x00).Byte(0x00).Byte(0xA0).Byte(0x40);  // 5.0f
    // The size check catches a miscounted hand-built layout before the whole buffers are compared.
    ASSERT_EQ(expected.Size(), 231u);

    CBeamGuiding beam(nullptr);
    CArchive ar;
    // An archive made without a buffer is written to, and GetBuffer returns what was written.
    beam.SerializeParameters(ar);
    EXPECT_EQ(ar.GetBuffer(), expected.Get());
}

TEST(BeamGuidingParameters, FrequenciesAreStoredInTheOrderDac0Dac2Dac1Dac3)
{
    CBeamGuiding beam(nullptr);
    // Every value differs, so a swapped or shifted field changes the bytes.
    beam.m_SinusSweep = true;
    beam.m_WiggleFrequency = {10, 11, 12, 13};
    beam.m_WiggleAmplitude = {20, 21, 22, 23};
    beam.m_DecayFrequency = {30, 31, 32, 33};
    beam.m_DecayAmplitude = {40, 41, 42, 43};
    beam.m_HopToFixpoint = 1;
    beam.m_FixpointVoltage = {1.5f, -2.25f, 3, -4};
    CArchive ar;
    beam.SerializeParameters(ar);
    const std::vector<BYTE>& bytes = ar.GetBuffer();
    ASSERT_EQ(bytes.size(), 231u);

    RecordBytes wiggle;
    // Frequencies go in DAC order 0, 2, 1, 3, so 11 and 12 change places, while amplitudes keep
    // their plain order.
    wiggle.Byte('N').Double(10).Double(12).Double(11).Double(13).Double(20).Double(21).Double(22).Double(23);
    wiggle.Byte('N').Double(30).Double(32).Double(31).Double(33).Double(40).Double(41).Double(42).Double(43);
    EXPECT_EQ(bytes[0], 'Y');
    // The wiggle blocks start after the flag byte and eight 8-byte values before them: 1 + 8 × 8 =
    // 65.
    EXPECT_EQ(std::vector<BYTE>(bytes.begin() + 65, bytes.begin() + 65 + wiggle.Size()), wiggle.Get());

    RecordBytes tail;
    tail.Long(1).Long(0).Long(100);
    for (float v : {1.5f, -2.25f, 3.0f, -4.0f}) Float(tail, v);
    // The last 28 bytes are three 4-byte longs (hop flag 1, the other flag 0, resting time 100)
    // and four 4-byte floats.
    EXPECT_EQ(std::vector<BYTE>(bytes.end() - tail.Size(), bytes.end()), tail.Get());

    // Read back into an object with the defaults; flags other than 'Y' read as false.
    std::vector<BYTE> changed = bytes;
    // A lowercase flag shows that only exactly 'Y' reads as true.
    changed[0] = 'y';
    CArchive in(changed);
    CBeamGuiding loaded(nullptr);
    loaded.SerializeParameters(in);
    // Reading consumes exactly the bytes that writing produced.
    EXPECT_EQ(in.BytesLeft(), 0u);
    EXPECT_FALSE(loaded.m_SinusSweep);
    EXPECT_EQ(loaded.m_WiggleFrequency, beam.m_WiggleFrequency);
    EXPECT_EQ(loaded.m_DecayFrequency, beam.m_DecayFrequency);
    EXPECT_EQ(loaded.m_DecayAmplitude, beam.m_DecayAmplitude);
    EXPECT_EQ(loaded.m_HopToFixpoint, 1);
    EXPECT_EQ(loaded.m_FixpointVoltage, beam.m_FixpointVoltage);
}

TEST(BeamGuidingParameters, ATruncatedRecordIsAnArchiveErrorAndChangesNothing)
{
    CBeamGuiding source(nullptr);
    source.m_HopTime = 7;
    CArchive out;
    source.SerializeParameters(out);
    std::vector<BYTE> bytes = out.GetBuffer();
    // Dropping the last byte makes the read run out inside the final float.
    bytes.pop_back();

    CArchive in(bytes);
    CBeamGuiding loaded(nullptr);
    EXPECT_THROW(loaded.SerializeParameters(in), CArchiveException);
    // The hop time keeps the default 1 instead of the source's 7, so fields read before the
    // failure were not applied.
    EXPECT_EQ(loaded.m_HopTime, 1.0);
}

}  // namespace
