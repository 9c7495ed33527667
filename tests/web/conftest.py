import os
import pathlib
import subprocess

import pytest

import webpage


def pytest_addoption(parser):
    parser.addoption("--site", required=True, help="the built site (build/web/site)")
    parser.addoption("--decode-units", required=True, help="the host build's decode_units")
    parser.addoption("--source", required=True, help="the source folder, for a second build")
    parser.addoption("--website", required=True, help="the address the build's link opens")
    parser.addoption("--artifacts", required=True, help="where screenshots go")


@pytest.fixture(scope="session")
def site(request):
    return pathlib.Path(request.config.getoption("--site"))


@pytest.fixture(scope="session")
def website(request):
    return request.config.getoption("--website")


@pytest.fixture(scope="session")
def source(request):
    return pathlib.Path(request.config.getoption("--source"))


@pytest.fixture(scope="session")
def artifacts(request):
    folder = pathlib.Path(request.config.getoption("--artifacts"))
    folder.mkdir(parents=True, exist_ok=True)
    return folder


@pytest.fixture(scope="session")
def native_lines(request):
    """The native core's lines, in code units, for many models in one run."""
    tool = request.config.getoption("--decode-units")
    if not os.access(tool, os.X_OK):
        pytest.fail(f"no host decode_units at {tool}: build the core preset first")

    def run(models):
        text = "".join(" ".join(f"{u:x}" for u in model) + "\n" for model in models)
        out = subprocess.run([tool], input=text, capture_output=True, text=True, check=True)
        rows = iter(out.stdout.splitlines())
        results = []
        for _ in models:
            count = int(next(rows))
            results.append([[int(u, 16) for u in next(rows).split()] for _ in range(count)])
        return results

    return run


@pytest.fixture(scope="session")
def server(site, tmp_path_factory):
    """The site served from 127.0.0.1, the same for every test that only reads it."""
    served = webpage.Server(webpage.copy_site(site, tmp_path_factory.mktemp("served") / "site"))
    yield served
    served.stop()


@pytest.fixture(scope="module")
def browser(tmp_path_factory):
    driver = webpage.start_chromium(profile=str(tmp_path_factory.mktemp("profile")))
    yield driver
    driver.quit()


@pytest.fixture
def page(browser, server):
    """The page freshly loaded, the core ready; console and requests read
    from this load on."""
    webpage.browser_log(browser)
    webpage.requests(browser)
    webpage.open_page(browser, server.url)
    return browser
