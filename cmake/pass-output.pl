# Usage: perl pass-output.pl <program> [args...]
# Runs the program once, passing its output and its errors on as they are written (so a program
# killed at its time limit has shown what it wrote), and ends with its exit code. A program is never
# started a second time: a user's Close ends the wizard with a code other than zero and nothing
# written, and a test program that fails at its start must fail.
use strict;
use warnings;
use POSIX ();

$SIG{PIPE} = 'IGNORE';

pipe(my $out_r, my $out_w) or die "pass-output.pl: pipe: $!\n";
pipe(my $err_r, my $err_w) or die "pass-output.pl: pipe: $!\n";
my $pid = fork();
die "pass-output.pl: fork: $!\n" unless defined $pid;
if ($pid == 0) {
    open(STDOUT, '>&', $out_w) or POSIX::_exit(127);
    open(STDERR, '>&', $err_w) or POSIX::_exit(127);
    close($_) for ($out_r, $out_w, $err_r, $err_w);
    exec { $ARGV[0] } @ARGV or do { print STDERR "pass-output.pl: cannot run $ARGV[0]: $!\n"; POSIX::_exit(127) };
}
close($out_w);
close($err_w);
my %to = (fileno($out_r) => \*STDOUT, fileno($err_r) => \*STDERR);
my %open = (fileno($out_r) => $out_r, fileno($err_r) => $err_r);
my ($status, $ended) = (0, 0);
# Reads until both pipes are at their end, or, once the program itself has ended, until nothing
# more comes: a process that it started and left running may hold the pipes open for good.
while (%open) {
    my $mask = '';
    vec($mask, $_, 1) = 1 for keys %open;
    my $ready = select(my $can = $mask, undef, undef, $ended ? 0 : 0.5);
    if ($ready > 0) {
        for my $fd (keys %open) {
            next unless vec($can, $fd, 1);
            my $n = sysread($open{$fd}, my $chunk, 65536);
            if (!$n) {
                close($open{$fd});
                delete $open{$fd};
                next;
            }
            my $done = 0;
            while ($done < $n) {
                my $w = syswrite($to{$fd}, $chunk, $n - $done, $done);
                last unless defined $w;
                $done += $w;
            }
        }
    } elsif ($ended) {
        last;
    }
    if (!$ended && waitpid($pid, POSIX::WNOHANG()) == $pid) {
        ($status, $ended) = ($?, 1);
    }
}
($status, $ended) = ($?, 1) if !$ended && waitpid($pid, 0) == $pid;
exit(POSIX::WIFEXITED($status) ? POSIX::WEXITSTATUS($status) : 128 + POSIX::WTERMSIG($status));
