// Computes derived passwords with the script language's own number semantics (doubles, `| 0`
// for 32-bit wrapping, String(number) for number text), as an independent check of the C++ code.
// Usage: node derive_password.js < inputs.json  (a JSON list of texts) -> JSON list of results.
'use strict';

function derive(password) {
  const codes = [];
  for (let i = 0; i < password.length; i++) codes.push(password.charCodeAt(i));
  codes.reverse();
  let a = 1;
  for (let i = 0; i < codes.length; i++) {
    let k = (i + 1) | 0;
    const digits = String(codes[i]);
    for (let j = 0; j < digits.length; j++) k = Math.imul(k, digits.charCodeAt(j));
    if (a * k > 2000000000) a = a / k; else a = a * k;
  }
  return String(a).split('.').join('');
}

const input = require('fs').readFileSync(0, 'utf8');
process.stdout.write(JSON.stringify(JSON.parse(input).map(derive)));
