// Before the node runner's WebAssembly is compiled: V8 moves a function from its baseline code to its
// optimising compiler's once the function has run about this many bytes of code. At V8's own budget
// the walkthrough, a run of a few milliseconds, spends more CPU optimising its script reading, command
// loop and text drawing than the optimised code saves; at this one those stay baseline, and a long
// run's tick loop is still optimised within its first moments (docs/performance.md, "The web build").
require('v8').setFlagsFromString('--wasm-tiering-budget=100000000');
