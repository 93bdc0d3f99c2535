/* CQUENTAR::CQUENTAR(void) in QUENTAR.dll. Its export name promises Microsoft's constructor
   convention: `this` arrives in ECX, no arguments on the stack, and `this` goes back in EAX, which
   code from Microsoft's compiler uses (after `new CQUENTAR`, for one). GCC's constructors return
   nothing, so the symbol MinGW knows it by is written out here. It writes nothing. */
    .text
    .globl __ZN8CQUENTARC1Ev
    .def __ZN8CQUENTARC1Ev; .scl 2; .type 32; .endef
    .p2align 4
__ZN8CQUENTARC1Ev:
    movl %ecx, %eax
    ret
