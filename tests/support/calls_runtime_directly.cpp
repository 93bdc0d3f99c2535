// What the core must never do: each kind of direct call of the C runtime's output and free store,
// for proving that the check over the core's objects finds them.
#include <cstdio>
#include <cstdlib>

extern int Value;
extern const char *Text;
extern void *Block;
extern int *Kept;

void CallsRuntimeDirectly()
{
    std::printf("%d", Value);
    std::fprintf(stderr, "%d", Value);
    std::fputs(Text, stdout);
    std::free(Block);
    Block = std::malloc(static_cast<std::size_t>(Value));
    Kept = new int(Value);
}
