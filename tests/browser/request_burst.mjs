// A burst of requests as a game under test may send them (several at once,
// over kept-alive connections), and how long the tasks of a page took
// meanwhile.
import http from "node:http";

// Sends `count` requests, `targets(i)` the i-th, `atOnce` at a time.
export async function burst(port, count, targets, atOnce = 8) {
  const agent = new http.Agent({keepAlive: true, maxSockets: atOnce});
  const one = (target) => new Promise((resolve, reject) => {
    const request = http.get({host: "127.0.0.1", port, path: target, agent}, (response) => {
      response.resume();
      response.on("end", resolve);
    });
    request.on("error", reject);
    request.setTimeout(30000, () => request.destroy(new Error(`GET ${target}: no answer`)));
  });
  let next = 0;
  await Promise.all(Array.from({length: atOnce}, async () => {
    while (next < count) {
      await one(targets(next++));
    }
  }));
  agent.destroy();
}

// Runs `work` and measures the page's tasks meanwhile, longest first, in
// milliseconds: `wall`, the Long Tasks API's (from the start of a task to its
// end, those over 50 ms), and `processor`, the processor time of each task
// of the pages' main threads, from a trace. On a machine busy with other
// work a task's wall time grows by the time its thread waited for a
// processor; its processor time is the page's own.
export async function measureTasks(page, work) {
  await page.evaluate(() => {
    window.longTasks = [];
    new PerformanceObserver((list) => {
      for (const task of list.getEntries()) {
        window.longTasks.push(task.duration);
      }
    }).observe({type: "longtask"});
  });
  const cdp = await page.context().newCDPSession(page);
  const events = [];
  cdp.on("Tracing.dataCollected", ({value}) => events.push(...value));
  const complete = new Promise((resolve) => cdp.once("Tracing.tracingComplete", resolve));
  await cdp.send("Tracing.start", {transferMode: "ReportEvents",
    traceConfig: {includedCategories: ["disabled-by-default-devtools.timeline", "__metadata"]}});
  try {
    await work();
  } finally {
    await cdp.send("Tracing.end");
    await complete;
    await cdp.detach();
  }
  const mainThreads = new Set(events.filter((event) => event.name === "thread_name" &&
    event.args.name === "CrRendererMain").map((event) => `${event.pid}/${event.tid}`));
  const processor = events.filter((event) => event.name === "RunTask" && event.ph === "X" &&
    mainThreads.has(`${event.pid}/${event.tid}`) && event.tdur !== undefined)
      .map((event) => event.tdur / 1000);
  const wall = await page.evaluate(() => window.longTasks);
  const longestFirst = (times) => times.sort((a, b) => b - a).map(Math.round);
  return {wall: longestFirst(wall), processor: longestFirst(processor)};
}
