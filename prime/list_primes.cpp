// The listing as the program runs it: with the widest kernel that this processor supports.

#include "prime/kernels/kernel_choice.h"
#include "prime/listing.h"

namespace prime {

void ListPrimes(Bound start, Bound end, LineSink sink) {
    ListPrimesWith(BestKernel(), start, end, sink);
}

}  // namespace prime
