// Reads a JSON array of TeX strings on standard input and writes a JSON array
// of the same length: for each formula, {"mml": "<math ...>...</math>"} with
// MathJax's MathML of it, or {"error": "..."} with MathJax's message when it
// refuses the TeX. All formulas are converted in this one process.
//
//   node tex2mml.js NODE_MODULES_FOLDER < formulas.json > mathml.json
//
// NODE_MODULES_FOLDER holds mathjax-full (tools/install-deps.sh installs it
// into tools/mathjax/node_modules from the pinned package-lock.json).
'use strict';
const path = require('path');

const modules = process.argv[2] && path.resolve(process.argv[2]);
if (!modules) {
    process.stderr.write('usage: node tex2mml.js NODE_MODULES_FOLDER < formulas.json\n');
    process.exit(2);
}
const mj = (name) => require(path.join(modules, 'mathjax-full', 'js', name));
const {mathjax} = mj('mathjax.js');
const {TeX} = mj('input/tex.js');
const {liteAdaptor} = mj('adaptors/liteAdaptor.js');
const {RegisterHTMLHandler} = mj('handlers/html.js');
const {SerializedMmlVisitor} = mj('core/MmlTree/SerializedMmlVisitor.js');
const {AllPackages} = mj('input/tex/AllPackages.js');
const {STATE} = mj('core/MathItem.js');

const adaptor = liteAdaptor();
RegisterHTMLHandler(adaptor);
// Every package but the ones that need a browser or load more at run time.
const packages = AllPackages.filter((p) => !['autoload', 'require', 'noerrors', 'noundefined', 'bussproofs'].includes(p));
const tex = new TeX({packages, formatError: (jax, err) => { throw err; }});
const html = mathjax.document('', {InputJax: tex});
const visitor = new SerializedMmlVisitor();

let input = '';
process.stdin.setEncoding('utf8');
process.stdin.on('data', (chunk) => { input += chunk; });
process.stdin.on('end', () => {
    const formulas = JSON.parse(input);
    const out = formulas.map((formula) => {
        try {
            const node = html.convert(formula, {display: false, end: STATE.CONVERT});
            return {mml: visitor.visitTree(node)};
        } catch (err) {
            return {error: String(err && err.message ? err.message : err)};
        }
    });
    process.stdout.write(JSON.stringify(out));
});
