#pragma once
// A number as the trader types it into a price or lot box: a plain decimal (an optional minus, digits, one
// point), no more decimals than the box shows and no more digits than a double keeps, so the value taken is
// exactly the number shown. Anything else is refused with the reason, never read as another number.

#include <string>
#include <string_view>

// Why a typed text is not a number the box can take.
enum class TTypedNumber { Ok, Empty, Unfinished, NotANumber, TooManyDecimals, TooManyDigits };

// Text (blanks at both ends ignored) against the rule; MaxDecimals below 0 allows any count. Value is set when Ok.
TTypedNumber ReadTypedNumber(std::string_view Text, int MaxDecimals, double& Value);
// The reason shown beside a refused box (in the code page of the texts), MaxDecimals as given to the check.
std::string TypedNumberReason(TTypedNumber Check, int MaxDecimals);
