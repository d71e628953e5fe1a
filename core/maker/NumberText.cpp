/*
 * Reads a number in two steps: a scan finds how far the number reaches, then std::from_chars
 * converts just that part, whatever the locale. The scans rely on the text's terminating zero to
 * stop.
 */
#include "core/maker/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace verdel
{
double leadingNumber (const juce::String& text) noexcept
{
    const auto* p = text.toRawUTF8();

    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
        ++p;

    const bool isNegative = *p == '-';

    // from_chars accepts no leading plus, so the sign is stepped over here and multiplied back in
    // at the end.
    if (*p == '-' || *p == '+')
        ++p;

    const auto sign = isNegative ? -1.0 : 1.0;
    // Only three letters are compared, so "Infinity" counts as infinite too.
    const auto word = juce::String (p).substring (0, 3);

    if (word.equalsIgnoreCase ("nan"))
        return std::numeric_limits<double>::quiet_NaN();

    if (word.equalsIgnoreCase ("inf"))
        return sign * std::numeric_limits<double>::infinity();

    // The longest prefix of the form digits[.digits][e[sign]digits].
    const auto* end = p;
    bool hasDigits = false;

    while (*end >= '0' && *end <= '9')
        ++end, hasDigits = true;

    if (*end == '.')
        for (++end; *end >= '0' && *end <= '9'; ++end)
            hasDigits = true;

    // ".5" and "5." pass, while a lone "." or "-" gives 0.
    if (!hasDigits)
        return 0.0;

    if (*end == 'e' || *end == 'E')
    {
        auto* exponent = end + 1;

        if (*exponent == '+' || *exponent == '-')
            ++exponent;

        // An exponent counts only with a digit, so "5e" and "5e+" both read as 5.
        if (*exponent >= '0' && *exponent <= '9')
        {
            while (*exponent >= '0' && *exponent <= '9')
                ++exponent;

            end = exponent;
        }
    }

    double value = 0.0;
    const auto result = std::from_chars (p, end, value);

    // "1e400" becomes infinity and "1e-400" becomes 0.
    if (result.ec == std::errc::result_out_of_range)
    {
        // Too large gives infinity; too small gives 0. Tell them apart by the
        // exponent's sign.
        const juce::String digits (p, static_cast<size_t> (end - p));
        const auto exponentAt = digits.indexOfAnyOf ("eE");
        const bool isTiny = exponentAt >= 0 && digits[exponentAt + 1] == '-';
        return isTiny ? 0.0 : sign * std::numeric_limits<double>::infinity();
    }

    return sign * value;
}
} // namespace verdel
