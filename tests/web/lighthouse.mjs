// The Lighthouse run of tools/web-lighthouse.sh: the site served as `./run --web` serves it, the
// pinned Lighthouse CLI in its default mobile simulation (a mid-range phone, slow 4G, 4× CPU),
// Debian's chromium on a new empty profile that never reaches for the network on its own.
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { ROOT, startServer } from './support.mjs';

const minimum = { performance: 0, 'best-practices': 0 };
const argv = process.argv.slice(2);
for (let i = 0; i < argv.length; i += 2) {
  const key = { '--min-performance': 'performance', '--min-best-practices': 'best-practices' }[argv[i]];
  const value = Number(argv[i + 1]);
  if (!key || !(value >= 0 && value <= 100)) {
    console.error('usage: web-lighthouse.sh [--min-performance N] [--min-best-practices N]');
    process.exit(2);
  }
  minimum[key] = value;
}

const out = path.join(ROOT, 'build-web/lighthouse');
mkdirSync(out, { recursive: true });
const flags = ['--headless=new', '--disable-background-networking', '--disable-component-update', '--disable-sync',
               '--no-first-run', '--disable-quic', '--no-default-browser-check'];
if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');

const server = await startServer();
let report;
try {
  const file = path.join(out, 'report.json');
  execFileSync(path.join(ROOT, 'tools/web/node_modules/.bin/lighthouse'), [
    server.url, '--output=json', '--output=html', '--output-path=' + path.join(out, 'report'),
    '--only-categories=performance,best-practices', '--chrome-flags=' + flags.join(' '), '--quiet'
  ], { stdio: ['ignore', 'ignore', 'inherit'], env: { ...process.env, CHROME_PATH: process.env.CHROME_PATH || '/usr/bin/chromium' } });
  report = JSON.parse(readFileSync(file.replace('report.json', 'report.report.json'), 'utf8'));
} finally {
  await server.stop();
}

const score = (id) => Math.round(report.categories[id].score * 100);
const metric = (id) => report.audits[id].displayValue;
console.log(`performance ${score('performance')}, best practices ${score('best-practices')}`);
for (const [id, name] of [['first-contentful-paint', 'FCP'], ['largest-contentful-paint', 'LCP'],
                          ['total-blocking-time', 'TBT'], ['cumulative-layout-shift', 'CLS'],
                          ['speed-index', 'Speed Index'], ['total-byte-weight', 'fetched']])
  console.log(`  ${name}: ${metric(id)}`);
const failed = report.categories['best-practices'].auditRefs
  .map((ref) => report.audits[ref.id]).filter((a) => a.score !== null && a.score < 1 && a.scoreDisplayMode !== 'informative');
for (const audit of failed) console.log(`  best practices, not passed: ${audit.id} (${audit.title})`);
console.log('report: ' + path.join(out, 'report.report.html'));
let low = false;
for (const [id, min] of Object.entries(minimum)) {
  if (score(id) < min) { console.error(`${id} ${score(id)} is below ${min}`); low = true; }
}
process.exit(low ? 1 : 0);
