// raumsonde-sim for node: the runner built for WebAssembly, with the desktop
// runner's options, messages, exit codes and bytes (without pictures and
// sweeps).
//
//   node raumsonde-sim.mjs --preset 1 --decimal-separator , --output flug.csv
//
// Its module compiles synchronously and runs main() on loading, with the
// command line's arguments.
import { createRequire } from "node:module";

createRequire(import.meta.url)("./raumsonde-sim-core.js");
