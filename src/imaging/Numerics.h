#pragma once
// Numerical routines on 1-based arrays for the tip outline fit: Gauss-Jordan elimination,
// Levenberg-Marquardt least squares, Ridders' numerical derivative and the fit driver. Errors do not
// end the program: they raise the error flag of the object that runs the routine, and its routines
// return early once it is set. Objects share nothing, so fits may run side by side.

#include "framework/Types.h"

#include <functional>
#include <vector>

// Truncation toward zero that never hands a non-finite or out-of-range value to an integer
// conversion: NaN gives 0, values beyond the 32-bit range give its limits.
LONG TruncateToLong(double value);
// A 64-bit integer limited to the 32-bit range (sums and products of coordinates from damaged records).
LONG ClampToLong(int64_t value);

namespace Numerics {

class CRoutines;

// A vector addressed by the indices lo..hi. Freed when it goes out of scope.
template <typename T>
class CIndexedVector {
public:
    CIndexedVector() = default;
    T& operator[](long i) { return m_Data[static_cast<size_t>(i - m_Lo)]; }
    const T& operator[](long i) const { return m_Data[static_cast<size_t>(i - m_Lo)]; }
    long Lo() const { return m_Lo; }
    long Hi() const { return m_Lo + static_cast<long>(m_Data.size()) - 1; }

    // Indices lo..hi (none when hi < lo); reports failure to errors and stays empty when it cannot
    // allocate.
    static CIndexedVector Allocate(long lo, long hi, CRoutines& errors, const char* failure);

private:
    long m_Lo = 1;
    std::vector<T> m_Data;
};
using CVector = CIndexedVector<double>;
using CIntVector = CIndexedVector<int32_t>;

// A matrix addressed by the rows rlo..rhi and the columns clo..chi: a row pointer array into one block.
class CMatrix {
public:
    class Row {
    public:
        Row(double* first, long clo) : m_First(first), m_Clo(clo) {}
        double& operator[](long j) const { return m_First[j - m_Clo]; }

    private:
        double* m_First;
        long m_Clo;
    };

    CMatrix() = default;
    // Moving keeps the block, and so the row pointers; copying would not.
    CMatrix(CMatrix&&) = default;
    CMatrix& operator=(CMatrix&&) = default;
    CMatrix(const CMatrix&) = delete;
    CMatrix& operator=(const CMatrix&) = delete;
    Row operator[](long i) const { return Row(m_Rows[static_cast<size_t>(i - m_Rlo)], m_Clo); }

private:
    friend class CRoutines;
    long m_Rlo = 1, m_Clo = 1;
    std::vector<double*> m_Rows;
    std::vector<double> m_Block;
};

// The model of a fit: its value at x for the parameters a (1..ma).
using ModelFunction = std::function<double(double x, const CVector& a)>;

// Spreads the fitted mfit x mfit block of covar to all ma parameters; frozen ones get zero rows and
// columns.
void SpreadCovariance(CMatrix& covar, long ma, const CIntVector& ia, long mfit);

// The routines with their error state: once an error is reported, every routine of this object
// returns without work until the error is cleared.
class CRoutines {
public:
    bool ErrorOccurred() const { return m_Error; }
    void ClearError() { m_Error = false; }
    // Whether errors are also shown in a message box (off unless switched on).
    void SetShowErrors(bool show) { m_ShowErrors = show; }
    // Sets the error flag; with the show-errors switch on, shows the message box first.
    void ReportNumericalError(const char* text);

    // Allocators: on failure they report "allocation failure ..." and return an empty array.
    CMatrix matrix(long rlo, long rhi, long clo, long chi);
    CVector vector(long lo, long hi);
    CIntVector ivector(long lo, long hi);

    // Gauss-Jordan elimination with full pivoting: a (1..n x 1..n) becomes its inverse, b (1..n x 1..m)
    // the solutions. A singular matrix is reported.
    void gaussj(CMatrix& a, long n, CMatrix& b, long m);

    // Ridders' extrapolated derivative of f at x from a starting step h; err receives the error estimate.
    double dfridr(const std::function<double(double)>& f, double x, double h, double& err);

private:
    bool m_Error = false;
    bool m_ShowErrors = false;
};

// How a fit ended: with fitted parameters, or failed with the parameters unchanged.
enum class FitStatus { Fitted, Failed };

// A Levenberg-Marquardt fit of one model, with derivatives taken numerically. It owns its model and
// its working state; a fit leaves neither an error nor working state behind for the next.
class CFitter : public CRoutines {
public:
    explicit CFitter(ModelFunction model);

    // Fits the parameters a to the points (x, y) with unit weights; ia marks the free parameters (non-zero,
    // truncated). Iterates while fewer than maxIter iterations ran, chi-square is above tolerance and the
    // parameters did not stand still more than maxStable times in a row. A failed fit leaves a unchanged.
    [[nodiscard]] FitStatus Fit(const std::vector<double>& x, const std::vector<double>& y, std::vector<double>& a,
                                const std::vector<double>& ia, double& chisq, int maxIter, int maxStable,
                                double tolerance, int& iterations, double& change);

private:
    // Working state the Levenberg-Marquardt step keeps from one call of a fit to the next.
    struct MarquardtState {
        long mfit = 0;
        double previousChisq = 0;
        CVector trial;  // trial parameters
        CVector beta;
        CVector step;   // parameter change of the trial
        CMatrix oneda;  // right-hand side for gaussj
    };

    // The model and its derivatives (dyda, 1..ma) at x, each derivative taken numerically (dfridr,
    // step 0.0001) with the other parameters fixed.
    void ModelWithDerivatives(double x, const CVector& a, double& y, CVector& dyda, long ma);
    // The linearised fitting matrix alpha, the vector beta and chi-square for the parameters a.
    void MarquardtCoefficients(const CVector& x, const CVector& y, const CVector& sig, long n, const CVector& a,
                               const CIntVector& ia, long ma, CMatrix& alpha, CVector& beta, double& chisq);
    // One Levenberg-Marquardt iteration. lambda < 0 starts a fit (lambda 0.001); lambda 0 finishes it
    // (covar and alpha become the covariance and curvature of all ma parameters). A successful trial
    // keeps the parameters and divides lambda by 10, a failed one multiplies it by 10.
    void MarquardtStep(const CVector& x, const CVector& y, const CVector& sig, long n, CVector& a,
                       const CIntVector& ia, long ma, CMatrix& covar, CMatrix& alpha, double& chisq, double& lambda);
    // Drops the error and the working state: each fit starts and ends clean.
    void Reset();

    ModelFunction m_Model;
    MarquardtState m_State;
};

}  // namespace Numerics
