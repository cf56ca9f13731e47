/*
 * Provides range-limited conversions to LONG, 1-based numeric vectors and matrices, Gauss-Jordan
 * inversion, Ridders' numerical differentiation and a Levenberg-Marquardt least-squares fit. Every
 * allocation or numerical failure goes through ReportNumericalError, which sets a sticky error
 * flag. Each routine returns at once when the flag is set, so one failure stops the whole chain of
 * calls without exceptions. CFitter::Fit copies its inputs into 1-based arrays and drives
 * MarquardtStep, which keeps its working vectors in m_State between calls and gets each derivative
 * from dfridr. Fit clears the flag and the state both on entry and on exit.
 */
#include "imaging/Numerics.h"

#include "framework/Host.h"
#include "framework/String.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

LONG TruncateToLong(double value)
{
    // NaN becomes 0, values beyond the LONG range saturate, and everything else truncates toward
    // zero: 3.9 gives 3, −2.7 gives −2, 1e20 gives the LONG maximum.
    if (std::isnan(value)) return 0;
    if (value <= static_cast<double>(std::numeric_limits<LONG>::min())) return std::numeric_limits<LONG>::min();
    if (value >= static_cast<double>(std::numeric_limits<LONG>::max())) return std::numeric_limits<LONG>::max();
    return static_cast<LONG>(value);
}

LONG ClampToLong(int64_t value)
{
    return static_cast<LONG>(
        std::clamp<int64_t>(value, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
}

namespace Numerics {

namespace {

long Count(long lo, long hi)
{
    // Gives the number of indices in [lo, hi], or 0 for an empty range such as (1, 0), so a fit
    // with no data allocates nothing.
    return hi < lo ? 0 : hi - lo + 1;
}

long FreeParameters(const CIntVector& ia, long ma)
{
    // Counts the parameters with a non-zero flag in ia[1..ma]; only those are fitted.
    long mfit = 0;
    for (long j = 1; j <= ma; ++j)
        if (ia[j]) ++mfit;
    return mfit;
}

}  // namespace

template <typename T>
CIndexedVector<T> CIndexedVector<T>::Allocate(long lo, long hi, CRoutines& errors, const char* failure)
{
    CIndexedVector v;
    v.m_Lo = lo;
    try {
        // An impossible size surfaces as bad_alloc or length_error, and both become the sticky
        // error. The vector then comes back empty with lo set, so callers must check the flag
        // before indexing.
        v.m_Data.resize(static_cast<size_t>(Count(lo, hi)));
    } catch (const std::bad_alloc&) {
        errors.ReportNumericalError(failure);
    } catch (const std::length_error&) {
        errors.ReportNumericalError(failure);
    }
    return v;
}

template class CIndexedVector<double>;
template class CIndexedVector<int32_t>;

CVector CRoutines::vector(long lo, long hi)
{
    return CVector::Allocate(lo, hi, *this, "allocation failure in vector()");
}

CIntVector CRoutines::ivector(long lo, long hi)
{
    return CIntVector::Allocate(lo, hi, *this, "allocation failure in ivector()");
}

CMatrix CRoutines::matrix(long rlo, long rhi, long clo, long chi)
{
    CMatrix m;
    m.m_Rlo = rlo;
    m.m_Clo = clo;
    const size_t rows = static_cast<size_t>(Count(rlo, rhi)), columns = static_cast<size_t>(Count(clo, chi));
    try {
        m.m_Rows.resize(rows);
    } catch (const std::exception&) {
        ReportNumericalError("allocation failure 1 in matrix()");
        return m;
    }
    try {
        // The product is checked first, so an overflowing rows · columns takes the failure path
        // instead of wrapping to a small block.
        if (columns != 0 && rows > std::numeric_limits<size_t>::max() / columns) throw std::length_error("block");
        m.m_Block.resize(rows * columns);
    } catch (const std::exception&) {
        // The row table is emptied too, so a failed matrix never holds row pointers without a
        // block behind them.
        m.m_Rows.clear();
        ReportNumericalError("allocation failure 2 in matrix()");
        return m;
    }
    // Every row points into one contiguous block, row i starting i · columns entries in.
    for (size_t i = 0; i < rows; ++i) m.m_Rows[i] = m.m_Block.data() + i * columns;
    return m;
}

void CRoutines::ReportNumericalError(const char* text)
{
    if (m_ShowErrors) AfxMessageBox(Format("Numerical Recipes run-time error...\n%s\n", text));
    // The flag is set even when messages are off; only ClearError, reached through CFitter::Reset,
    // clears it.
    m_Error = true;
}

void CRoutines::gaussj(CMatrix& a, long n, CMatrix& b, long m)
{
    if (m_Error) return;
    // Gauss-Jordan elimination with full pivoting: on return a holds its inverse and the m columns
    // of b hold the solutions.
    CIntVector columnOfStep = ivector(1, n), rowOfStep = ivector(1, n), used = ivector(1, n);
    if (m_Error) return;
    // used[k] counts how often column k has been the pivot column; a second choice means the
    // matrix is singular.
    for (long j = 1; j <= n; ++j) used[j] = 0;

    for (long step = 1; step <= n; ++step) {
        // Largest entry among the rows and columns not yet used as a pivot.
        double largest = 0;
        long pivotRow = 0, pivotColumn = 0;
        for (long j = 1; j <= n; ++j) {
            if (used[j] == 1) continue;
            for (long k = 1; k <= n; ++k) {
                if (used[k] != 0) continue;
                // Because of >= with largest starting at 0, a zero entry can still be chosen;
                // pivotColumn stays 0 only when every candidate is NaN.
                if (std::fabs(a[j][k]) >= largest) {
                    largest = std::fabs(a[j][k]);
                    pivotRow = j;
                    pivotColumn = k;
                }
            }
        }
        // No usable column left (entries that are not numbers) counts as a column chosen twice.
        if (pivotColumn == 0 || ++used[pivotColumn] > 1) {
            ReportNumericalError("gaussj: Singular Matrix-1");
            return;
        }
        // Move the pivot onto the diagonal.
        if (pivotRow != pivotColumn) {
            for (long l = 1; l <= n; ++l) std::swap(a[pivotRow][l], a[pivotColumn][l]);
            for (long l = 1; l <= m; ++l) std::swap(b[pivotRow][l], b[pivotColumn][l]);
        }
        rowOfStep[step] = pivotRow;
        columnOfStep[step] = pivotColumn;
        if (a[pivotColumn][pivotColumn] == 0.0) {
            ReportNumericalError("gaussj: Singular Matrix-2");
            return;
        }
        const double inverse = 1.0 / a[pivotColumn][pivotColumn];
        // Setting the diagonal to 1 before scaling turns this row into the inverse's row in place,
        // without a separate identity matrix.
        a[pivotColumn][pivotColumn] = 1.0;
        for (long l = 1; l <= n; ++l) a[pivotColumn][l] *= inverse;
        for (long l = 1; l <= m; ++l) b[pivotColumn][l] *= inverse;
        // Clear the pivot column in every other row.
        for (long row = 1; row <= n; ++row) {
            if (row == pivotColumn) continue;
            const double factor = a[row][pivotColumn];
            // Zeroing the entry first makes the subtraction build the inverse's column in its
            // place; factor keeps the old value.
            a[row][pivotColumn] = 0.0;
            for (long l = 1; l <= n; ++l) a[row][l] -= a[pivotColumn][l] * factor;
            for (long l = 1; l <= m; ++l) b[row][l] -= b[pivotColumn][l] * factor;
        }
    }
    // Undo the row interchanges as column interchanges of the inverse, last first.
    for (long step = n; step >= 1; --step) {
        if (rowOfStep[step] == columnOfStep[step]) continue;
        // Only the inverse's columns are swapped back; b needs no reordering.
        for (long k = 1; k <= n; ++k) std::swap(a[k][rowOfStep[step]], a[k][columnOfStep[step]]);
    }
}

double CRoutines::dfridr(const std::function<double(double)>& f, double x, double h, double& err)
{
    // Central differences at steps h, h/1.4, h/1.96, ... are extrapolated toward step 0 in a
    // table. The estimate with the smallest error is returned, and err receives that error.
    constexpr int kTableSize = 10;
    constexpr double kShrink = 1.4;
    constexpr double kShrinkSquared = 1.96;
    constexpr double kSafe = 2.0;
    if (m_Error) return 0.0;
    if (h == 0.0) {
        ReportNumericalError("h must be nonzero in dfridr.");
        return 0.0;
    }
    CMatrix table = matrix(1, kTableSize, 1, kTableSize);
    if (m_Error) return 0.0;

    double step = h;
    table[1][1] = (f(x + step) - f(x - step)) / (2.0 * step);
    double answer = table[1][1];
    // Starting with a huge error makes the first extrapolation replace the plain central
    // difference.
    err = 1.0e30;
    if (m_Error) return answer;
    for (int i = 2; i <= kTableSize; ++i) {
        // A smaller step, then extrapolations of higher order from it.
        step /= kShrink;
        table[1][i] = (f(x + step) - f(x - step)) / (2.0 * step);
        // The flag is checked after each pair of evaluations of f, which may itself run routines
        // of this object; the best estimate so far is returned.
        if (m_Error) return answer;
        double factor = kShrinkSquared;
        for (int j = 2; j <= i; ++j) {
            // Example: with factor 1.96, table[2][2] = (1.96 · table[1][2] − table[1][1]) / 0.96;
            // each higher order multiplies factor by 1.96 again.
            table[j][i] = (table[j - 1][i] * factor - table[j - 1][i - 1]) / (factor - 1.0);
            factor = kShrinkSquared * factor;
            // The error estimate is the larger of the differences to the two lower-order entries
            // it came from, held at float precision.
            const float errt = static_cast<float>(
                std::max(std::fabs(table[j][i] - table[j - 1][i]), std::fabs(table[j][i] - table[j - 1][i - 1])));
            if (errt <= err) {
                err = errt;
                answer = table[j][i];
            }
        }
        // Higher order got worse by a clear margin: stop early.
        if (std::fabs(table[i][i] - table[i - 1][i - 1]) >= kSafe * err) break;
    }
    return answer;
}

CFitter::CFitter(ModelFunction model) : m_Model(std::move(model))
{
}

void CFitter::Reset()
{
    ClearError();
    m_State = MarquardtState();
}

void CFitter::ModelWithDerivatives(double x, const CVector& a, double& y, CVector& dyda, long ma)
{
    if (ErrorOccurred()) return;
    // y uses the parameters as given; work is a copy used only for the derivative evaluations.
    y = m_Model(x, a);
    // The parameters for the one-parameter functions: sized to this fit, not to a fixed maximum.
    CVector work = vector(1, ma);
    if (ErrorOccurred()) return;
    for (long j = 1; j <= ma; ++j) work[j] = a[j];
    // Each parameter in turn is varied alone in work while the others keep their values from a,
    // starting from a step of 0.0001.
    for (long j = 1; j <= ma && !ErrorOccurred(); ++j) {
        const auto alone = [&](double value) {
            work[j] = value;
            return m_Model(x, work);
        };
        double err = 0;
        dyda[j] = dfridr(alone, a[j], 0.0001, err);
        // Restoring the parameter keeps its varied value out of the derivatives of the parameters
        // after it.
        work[j] = a[j];
    }
}

void SpreadCovariance(CMatrix& covar, long ma, const CIntVector& ia, long mfit)
{
    for (long i = mfit + 1; i <= ma; ++i)
        for (long j = 1; j <= i; ++j) covar[i][j] = covar[j][i] = 0.0;
    long k = mfit;
    for (long j = ma; j >= 1; --j) {
        if (!ia[j]) continue;
        for (long i = 1; i <= ma; ++i) std::swap(covar[i][k], covar[i][j]);
        for (long i = 1; i <= ma; ++i) std::swap(covar[k][i], covar[j][i]);
        --k;
    }
}

void CFitter::MarquardtCoefficients(const CVector& x, const CVector& y, const CVector& sig, long n,
                                    const CVector& a, const CIntVector& ia, long ma, CMatrix& alpha, CVector& beta,
                                    double& chisq)
{
    if (ErrorOccurred()) return;
    // alpha and beta are packed: j and k count only free parameters and run 1..mfit, while l and m
    // run over all ma.
    const long mfit = FreeParameters(ia, ma);
    for (long j = 1; j <= mfit; ++j) {
        for (long k = 1; k <= j; ++k) alpha[j][k] = 0.0;
        beta[j] = 0.0;
    }
    chisq = 0.0;
    CVector dyda = vector(1, ma);
    if (ErrorOccurred()) return;
    for (long i = 1; i <= n; ++i) {
        double ymod = 0;
        ModelWithDerivatives(x[i], a, ymod, dyda, ma);
        if (ErrorOccurred()) return;
        // Fit passes sig as all 1, so every point weighs the same.
        const double sig2i = 1.0 / (sig[i] * sig[i]);
        const double dy = y[i] - ymod;
        for (long l = 1, j = 0; l <= ma; ++l) {
            if (!ia[l]) continue;
            const double wt = dyda[l] * sig2i;
            ++j;
            for (long m = 1, k = 0; m <= l; ++m)
                if (ia[m]) alpha[j][++k] += wt * dyda[m];
            beta[j] += dy * wt;
        }
        chisq += dy * dy * sig2i;
    }
    for (long j = 2; j <= mfit; ++j)
        for (long k = 1; k < j; ++k) alpha[k][j] = alpha[j][k];
}

void CFitter::MarquardtStep(const CVector& x, const CVector& y, const CVector& sig, long n, CVector& a,
                            const CIntVector& ia, long ma, CMatrix& covar, CMatrix& alpha, double& chisq,
                            double& lambda)
{
    if (ErrorOccurred()) return;
    MarquardtState& s = m_State;
    // A negative lambda starts a new fit: working vectors sized to ma, lambda 0.001, and
    // coefficients and chi-square at the starting a. The state lives on in m_State, so the calls
    // must come in order: one with a negative lambda, then repeated calls with the lambda this
    // returns, then one with 0.
    if (lambda < 0.0) {
        s = MarquardtState();
        s.trial = vector(1, ma);
        s.beta = vector(1, ma);
        s.step = vector(1, ma);
        s.mfit = FreeParameters(ia, ma);
        s.oneda = matrix(1, s.mfit, 1, 1);
        if (ErrorOccurred()) return;
        lambda = 0.001;
        MarquardtCoefficients(x, y, sig, n, a, ia, ma, alpha, s.beta, chisq);
        s.previousChisq = chisq;
        // Fixed parameters keep these values in trial for every step.
        for (long j = 1; j <= ma; ++j) s.trial[j] = a[j];
        if (ErrorOccurred()) return;
    }
    // The fitting matrix with its diagonal enlarged by lambda.
    for (long j = 1; j <= s.mfit; ++j) {
        for (long k = 1; k <= s.mfit; ++k) covar[j][k] = alpha[j][k];
        // With lambda 0 the diagonal is left as it is, so the final call inverts plain alpha.
        covar[j][j] = alpha[j][j] * (1.0 + lambda);
        s.oneda[j][1] = s.beta[j];
    }
    gaussj(covar, s.mfit, s.oneda, 1);
    if (ErrorOccurred()) return;
    for (long j = 1; j <= s.mfit; ++j) s.step[j] = s.oneda[j][1];
    // On the final call covar holds the inverse of alpha, which is spread to full size as the
    // covariance. alpha is spread the same way, and the state is released.
    if (lambda == 0.0) {
        SpreadCovariance(covar, ma, ia, s.mfit);
        SpreadCovariance(alpha, ma, ia, s.mfit);
        s = MarquardtState();
        return;
    }
    for (long l = 1, j = 0; l <= ma; ++l)
        if (ia[l]) s.trial[l] = a[l] + s.step[++j];
    // Try the step: its matrix and vector go to covar and step, and are kept only on success.
    MarquardtCoefficients(x, y, sig, n, s.trial, ia, ma, covar, s.step, chisq);
    if (ErrorOccurred()) return;
    // When chi-square improves, lambda falls tenfold and the trial point, matrix and vector become
    // current. When it does not, lambda grows tenfold and chisq reports the value that was kept.
    if (chisq < s.previousChisq) {
        lambda *= 0.1;
        s.previousChisq = chisq;
        for (long j = 1; j <= s.mfit; ++j) {
            for (long k = 1; k <= s.mfit; ++k) alpha[j][k] = covar[j][k];
            s.beta[j] = s.step[j];
        }
        for (long l = 1; l <= ma; ++l) a[l] = s.trial[l];
    } else {
        lambda *= 10.0;
        chisq = s.previousChisq;
    }
}

FitStatus CFitter::Fit(const std::vector<double>& x, const std::vector<double>& y, std::vector<double>& a,
                       const std::vector<double>& ia, double& chisq, int maxIter, int maxStable, double tolerance,
                       int& iterations, double& change)
{
    // Reset on entry clears any error left by an earlier routine of this object. ResetOnExit means
    // the returned FitStatus is the only report of a failure once Fit returns.
    Reset();
    // However the fit ends, it leaves neither an error nor working state to the next.
    struct ResetOnExit {
        CFitter& fitter;
        ~ResetOnExit() { fitter.Reset(); }
    } resetOnExit{*this};
    const long n = static_cast<long>(x.size()), ma = static_cast<long>(a.size());
    CMatrix covar = matrix(1, ma, 1, ma), alpha = matrix(1, ma, 1, ma);
    CIntVector freeParameters = ivector(1, ma);
    CVector xs = vector(1, n), ys = vector(1, n), sig = vector(1, n), as = vector(1, ma), previous = vector(1, ma);
    iterations = 0;
    change = 0;
    if (ErrorOccurred()) return FitStatus::Failed;
    for (long i = 1; i <= n; ++i) {
        xs[i] = x[i - 1];
        ys[i] = y[i - 1];
        // All sigmas are 1: an unweighted fit.
        sig[i] = 1.0;
    }
    for (long j = 1; j <= ma; ++j) {
        // A parameter is free when its flag is non-zero after truncation: 0.5 fixes it, while 1 or
        // −1 frees it.
        freeParameters[j] = static_cast<int32_t>(TruncateToLong(ia[j - 1]));
        as[j] = previous[j] = a[j - 1];
    }

    double lambda = -1.0;
    int stable = 0;
    // The do-while runs at least one step, even with maxIter ≤ 0. It stops after maxIter steps, at
    // chi-square at or below tolerance, on an error, or after more than maxStable stable steps in
    // a row.
    do {
        MarquardtStep(xs, ys, sig, n, as, freeParameters, ma, covar, alpha, chisq, lambda);
        if (!ErrorOccurred()) {
            change = 0;
            for (long j = 1; j <= ma; ++j) {
                // Zero parameters are skipped to avoid a division by zero, but the mean still
                // divides by all ma. Example: with ma 2, one parameter going from 2.0 to 2.2 and
                // the other unchanged, (−0.2/2.2)² ≈ 0.00826, so change ≈ 0.00413.
                if (as[j] == 0.0) continue;
                const double relative = (previous[j] - as[j]) / as[j];
                change += relative * relative;
            }
            if (change > 0) change /= ma;
            for (long j = 1; j <= ma; ++j) previous[j] = as[j];
            // A rejected step leaves the parameters unchanged, so stable counts consecutive steps
            // that moved nothing.
            stable = change == 0 ? stable + 1 : 0;
        }
        ++iterations;
    } while (iterations < maxIter && chisq > tolerance && !ErrorOccurred() && stable <= maxStable);

    if (!ErrorOccurred()) {
        // The closing call with lambda 0 computes the covariance. a receives the fitted values
        // only if that call succeeds; otherwise it keeps the caller's starting values.
        lambda = 0.0;
        MarquardtStep(xs, ys, sig, n, as, freeParameters, ma, covar, alpha, chisq, lambda);
        if (!ErrorOccurred())
            for (long j = 1; j <= ma; ++j) a[j - 1] = as[j];
    }
    return ErrorOccurred() ? FitStatus::Failed : FitStatus::Fitted;
}

}  // namespace Numerics
