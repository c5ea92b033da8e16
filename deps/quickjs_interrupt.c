/* The engine's unit as it is, with one addition: another thread can ask the running
   script to call its interrupt handler at its next step. The engine calls the handler
   only every ten thousand steps, and a step can be a long built-in call (filling a large
   array, repeating a long string), so a time limit checked only there can be overrun by
   minutes. */
#include "quickjs.c"

void morv_js_request_interrupt(JSContext *ctx)
{
    __atomic_store_n(&ctx->interrupt_counter, 0, __ATOMIC_RELAXED);
}
