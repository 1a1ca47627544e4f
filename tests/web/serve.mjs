// node serve.mjs DIR PORT: serves the browser build on 127.0.0.1 until stopped (scripts/web).
import { resolve } from 'node:path';
import { serve } from './harness.mjs';

const [dir, port] = process.argv.slice(2);
const { url } = await serve(resolve(dir), Number(port));
console.log(`velmoro web: playing at ${url} (Ctrl+C stops)`);
